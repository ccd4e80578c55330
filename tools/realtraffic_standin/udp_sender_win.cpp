/*
 * Implements UdpSender with Winsock. Each sender makes its own WSAStartup call and pairs it with
 * WSACleanup in its destructor; Winsock counts these calls, so several senders can coexist.
 */
#include <winsock2.h>

#include <stdexcept>

#include "udp_sender.h"

namespace rtstandin {

struct UdpSender::Impl {
    SOCKET socket = INVALID_SOCKET;
};

UdpSender::UdpSender() : impl_(std::make_unique<Impl>()) {
    WSADATA data{};
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("WSAStartup failed");
    impl_->socket = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (impl_->socket == INVALID_SOCKET) {
        ::WSACleanup();
        throw std::runtime_error("no UDP socket");
    }
}

UdpSender::~UdpSender() {
    ::closesocket(impl_->socket);
    ::WSACleanup();
}

bool UdpSender::send(uint16_t port, std::string_view datagram) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = ::htons(port);
    to.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    // Winsock takes the length as an int, and success is anything other than SOCKET_ERROR.
    return ::sendto(impl_->socket, datagram.data(), static_cast<int>(datagram.size()), 0,
                    reinterpret_cast<const sockaddr*>(&to), sizeof to) != SOCKET_ERROR;
}

}  // namespace rtstandin
