/*
 * POSIX TcpSocket. Each object owns one descriptor in Impl and closes it when destroyed, and every
 * address is 127.0.0.1. The factories wrap the descriptor in a TcpSocket before connect or bind,
 * so a failed call releases it through the destructor. Library does nothing here, as BSD sockets
 * need no start-up. watchParentProcess checks on a detached thread whether the given process still
 * exists.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tcp_socket.h"

namespace rtstandin {

struct TcpSocket::Impl {
    // -1 means no descriptor, and the destructor then closes nothing.
    int s = -1;
};

namespace {

sockaddr_in lf_loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // htonl and htons put address and port in network byte order.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

}  // namespace

TcpSocket::Library::Library() {}
TcpSocket::Library::~Library() {}

TcpSocket::TcpSocket(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
TcpSocket::~TcpSocket() {
    if (impl_->s >= 0) ::close(impl_->s);
}

std::unique_ptr<TcpSocket> TcpSocket::connectLoopback(uint16_t port) {
    auto impl = std::make_unique<Impl>();
    impl->s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (impl->s < 0) return nullptr;
    const sockaddr_in address = lf_loopback(port);
    // Wrapped before connect so returning null on failure closes the descriptor.
    std::unique_ptr<TcpSocket> socket(new TcpSocket(std::move(impl)));
    if (::connect(socket->impl_->s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return nullptr;
    return socket;
}

std::unique_ptr<TcpSocket> TcpSocket::listenLoopback(uint16_t port) {
    auto impl = std::make_unique<Impl>();
    impl->s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (impl->s < 0) return nullptr;
    const sockaddr_in address = lf_loopback(port);
    std::unique_ptr<TcpSocket> socket(new TcpSocket(std::move(impl)));
    // With port 0 the system picks a free port, which localPort reads back.
    if (::bind(socket->impl_->s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket->impl_->s, SOMAXCONN) != 0)
        return nullptr;
    return socket;
}

uint16_t TcpSocket::localPort() const {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    // 0 when the bound address cannot be read.
    if (::getsockname(impl_->s, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    return ntohs(address.sin_port);
}

std::unique_ptr<TcpSocket> TcpSocket::accept() {
    auto impl = std::make_unique<Impl>();
    impl->s = ::accept(impl_->s, nullptr, nullptr);
    if (impl->s < 0) return nullptr;
    return std::unique_ptr<TcpSocket>(new TcpSocket(std::move(impl)));
}

int TcpSocket::waitReadable(int milliseconds) {
    pollfd fd{impl_->s, POLLIN, 0};
    const int ready = ::poll(&fd, 1, milliseconds);
    // With one descriptor the result is 1 when readable, including at the end of the connection,
    // or 0 on timeout.
    return ready < 0 ? -1 : ready;
}

int TcpSocket::receive(char* buffer, size_t size) {
    const ssize_t count = ::recv(impl_->s, buffer, size, 0);
    return count < 0 ? -1 : static_cast<int>(count);
}

bool TcpSocket::send(std::string_view bytes) {
    while (!bytes.empty()) {
        // send may take only part of the bytes, hence the loop; MSG_NOSIGNAL makes a closed peer
        // give an error instead of SIGPIPE.
        const ssize_t sent = ::send(impl_->s, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0) return false;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

void watchParentProcess(uint32_t pid, void (*onEnd)()) {
    if (pid == 0) return;
    std::thread([pid, onEnd] {
        while (::kill(static_cast<pid_t>(pid), 0) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(500));
        onEnd();
    }).detach();
}

}  // namespace rtstandin
