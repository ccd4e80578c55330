#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "udp_sender.h"

namespace rtstandin {

struct UdpSender::Impl {
    int socket = -1;
};

UdpSender::UdpSender() : impl_(std::make_unique<Impl>()) {
    impl_->socket = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    // Throwing here means every constructed sender holds an open socket.
    if (impl_->socket < 0) throw std::runtime_error("no UDP socket");
}

UdpSender::~UdpSender() { ::close(impl_->socket); }

bool UdpSender::send(uint16_t port, std::string_view datagram) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A non-negative result only means the datagram was handed to the system; UDP does not report
    // whether anything listens on the port.
    return ::sendto(impl_->socket, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                    sizeof to) >= 0;
}

}  // namespace rtstandin
