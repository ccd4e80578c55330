#include "traffic/reader_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fmt/format.h>

namespace vorn {

struct ReaderSocket::Impl {
    int socket = -1;
};

ReaderSocket::ReaderSocket(std::string_view) : impl_(std::make_unique<Impl>()) {}

ReaderSocket::~ReaderSocket() { close(); }

namespace {
std::string lf_errnoText(int error) { return fmt::format("{} {}", error, std::strerror(error)); }
}  // namespace

void ReaderSocket::open(uint16_t port, bool loopbackOnly) {
    impl_->socket = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (impl_->socket < 0)
        throw std::runtime_error(fmt::format("failed to create the socket, error: {}", lf_errnoText(errno)));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(loopbackOnly ? INADDR_LOOPBACK : INADDR_ANY);
    if (::bind(impl_->socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error(fmt::format("bind to stream socket failed, error: {}", lf_errnoText(errno)));
}

ReaderSocket::Wait ReaderSocket::waitReadable(std::chrono::milliseconds timeout) {
    pollfd entry{impl_->socket, POLLIN, 0};
    const int result = ::poll(&entry, 1, static_cast<int>(timeout.count()));
    if (result < 0) return Wait::Failed;
    return result > 0 ? Wait::Readable : Wait::TimedOut;
}

ReceiveResult ReaderSocket::receive(char* buffer, size_t limit) {
    // MSG_TRUNC: the full length of a datagram longer than the limit.
    const ssize_t result = ::recv(impl_->socket, buffer, limit, MSG_TRUNC);
    if (result >= 0) return {ReceiveResult::Kind::Datagram, static_cast<size_t>(result), {}};
    if (errno == ECONNREFUSED || errno == EINTR) return {ReceiveResult::Kind::Ignored, 0, {}};
    return {ReceiveResult::Kind::Failed, 0, lf_errnoText(errno)};
}

void ReaderSocket::close() {
    if (impl_->socket < 0) return;
    ::close(impl_->socket);
    impl_->socket = -1;
}

bool ReaderSocket::isOpen() const { return impl_->socket >= 0; }

}  // namespace vorn
