#include "traffic/reader_socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <optional>
#include <stdexcept>

#include <fmt/format.h>

#include "core/winsock_use_win.h"
#include "traffic/winsock_error_text.h"

namespace vorn {

struct ReaderSocket::Impl {
    std::optional<WinsockUse> winsock;
    SOCKET socket = INVALID_SOCKET;
};

ReaderSocket::ReaderSocket(std::string_view owner) : impl_(std::make_unique<Impl>()) {
    impl_->winsock.emplace(owner);
    if (!impl_->winsock->started())
        throw std::runtime_error(fmt::format("WSA startup error: {}", impl_->winsock->startError()));
}

ReaderSocket::~ReaderSocket() { close(); }

void ReaderSocket::open(uint16_t port, bool loopbackOnly) {
    impl_->socket = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (impl_->socket == INVALID_SOCKET)
        throw std::runtime_error(
            fmt::format("failed to create the socket, error: {}", gf_winsockErrorText(::WSAGetLastError())));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = ::htons(port);
    address.sin_addr.s_addr = ::htonl(loopbackOnly ? INADDR_LOOPBACK : INADDR_ANY);
    if (::bind(impl_->socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == SOCKET_ERROR)
        throw std::runtime_error(
            fmt::format("bind to stream socket failed, error: {}", gf_winsockErrorText(::WSAGetLastError())));
}

ReaderSocket::Wait ReaderSocket::waitReadable(std::chrono::milliseconds timeout) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(impl_->socket, &readable);
    timeval limit{static_cast<long>(timeout.count() / 1000), static_cast<long>(timeout.count() % 1000 * 1000)};
    const int result = ::select(0, &readable, nullptr, nullptr, &limit);
    if (result == SOCKET_ERROR) return Wait::Failed;
    return result > 0 ? Wait::Readable : Wait::TimedOut;
}

ReceiveResult ReaderSocket::receive(char* buffer, size_t limit) {
    const int result = ::recvfrom(impl_->socket, buffer, static_cast<int>(limit), 0, nullptr, nullptr);
    if (result >= 0) return {ReceiveResult::Kind::Datagram, static_cast<size_t>(result), {}};
    const int error = ::WSAGetLastError();
    // An oversize datagram is cut and reported as an error; a port-unreachable
    // report about an earlier send says nothing about this socket.
    if (error == WSAEMSGSIZE) return {ReceiveResult::Kind::Oversize, limit, {}};
    if (error == WSAECONNRESET) return {ReceiveResult::Kind::Ignored, 0, {}};
    return {ReceiveResult::Kind::Failed, 0, gf_winsockErrorText(error)};
}

void ReaderSocket::close() {
    if (impl_->socket == INVALID_SOCKET) return;
    ::closesocket(impl_->socket);
    impl_->socket = INVALID_SOCKET;
}

bool ReaderSocket::isOpen() const { return impl_->socket != INVALID_SOCKET; }

}  // namespace vorn
