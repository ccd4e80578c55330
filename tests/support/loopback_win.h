#pragma once
// Loopback TCP helpers for tests of the program's ports (Windows build only).
#include <atomic>
#include <cstdint>
#include <thread>

#include "core/winsock_use_win.h"

namespace vorn::test {

// A loopback TCP port that nothing listens on right now; 0 on failure.
uint16_t freeTcpPort();
// Whether something accepts a connection on the loopback port (the
// connection is closed again at once).
bool acceptsOnLoopback(uint16_t port);

// A loopback TCP server that accepts every connection and never sends a byte
// (a stalled server); its connections stay open until it is destroyed.
class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    // Its port; 0 when it could not listen.
    uint16_t port() const { return port_; }
    // How many connections it accepted so far.
    int accepted() const { return accepted_.load(); }

private:
    WinsockUse winsock_{"test"};
    uintptr_t listener_;
    uint16_t port_ = 0;
    std::atomic<int> accepted_{0};
    std::thread thread_;
};

}  // namespace vorn::test
