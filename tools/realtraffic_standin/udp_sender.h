#pragma once
// Sends datagrams to 127.0.0.1 only (Winsock in the Windows build, BSD
// sockets in the native one).
#include <cstdint>
#include <memory>
#include <string_view>

namespace rtstandin {

class UdpSender {
public:
    UdpSender();  // throws std::runtime_error when no socket can be made
    ~UdpSender();
    UdpSender(const UdpSender&) = delete;
    UdpSender& operator=(const UdpSender&) = delete;
    // False when the send failed.
    bool send(uint16_t port, std::string_view datagram);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rtstandin
