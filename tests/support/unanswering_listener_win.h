#pragma once
// A TCP listener on 127.0.0.1 whose accept queue is full: a connect to it is
// never answered, as with a simulator machine that does not reply (Windows
// build only).
#include <winsock2.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/winsock_use_win.h"

namespace vorn::test {

class UnansweringListener {
public:
    UnansweringListener();
    ~UnansweringListener();
    UnansweringListener(const UnansweringListener&) = delete;
    UnansweringListener& operator=(const UnansweringListener&) = delete;

    std::string port() const { return std::to_string(port_); }

private:
    WinsockUse winsock_;
    SOCKET listener_ = INVALID_SOCKET;
    uint16_t port_ = 0;
    std::vector<SOCKET> fillers_;
};

}  // namespace vorn::test
