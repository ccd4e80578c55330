/*
 * Wraps a Winsock TCP socket on the loopback address. connectLoopback and listenLoopback each
 * create a socket and wrap it in a TcpSocket before connecting or binding, so a later failure
 * returns null and the destructor closes the socket. accept hands out a new TcpSocket for each
 * incoming connection. waitReadable, receive and send turn SOCKET_ERROR into -1 or false. Library
 * brackets the process's use of Winsock with WSAStartup and WSACleanup. watchParentProcess calls a
 * callback on a detached thread once a given process ends.
 */
#include <winsock2.h>
#include <windows.h>

#include <thread>

#include "tcp_socket.h"

namespace rtstandin {

struct TcpSocket::Impl {
    SOCKET s = INVALID_SOCKET;
};

namespace {

sockaddr_in lf_loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    address.sin_port = ::htons(port);
    return address;
}

}  // namespace

TcpSocket::Library::Library() {
    WSADATA data{};
    ::WSAStartup(MAKEWORD(2, 2), &data);
}
TcpSocket::Library::~Library() { ::WSACleanup(); }

TcpSocket::TcpSocket(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
TcpSocket::~TcpSocket() { ::closesocket(impl_->s); }

std::unique_ptr<TcpSocket> TcpSocket::connectLoopback(uint16_t port) {
    auto impl = std::make_unique<Impl>();
    impl->s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (impl->s == INVALID_SOCKET) return nullptr;
    const sockaddr_in address = lf_loopback(port);
    // The socket is wrapped before connect, so returning nullptr on failure destroys the TcpSocket
    // and its destructor closes the socket.
    std::unique_ptr<TcpSocket> socket(new TcpSocket(std::move(impl)));
    if (::connect(socket->impl_->s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return nullptr;
    return socket;
}

std::unique_ptr<TcpSocket> TcpSocket::listenLoopback(uint16_t port) {
    auto impl = std::make_unique<Impl>();
    impl->s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (impl->s == INVALID_SOCKET) return nullptr;
    const sockaddr_in address = lf_loopback(port);
    std::unique_ptr<TcpSocket> socket(new TcpSocket(std::move(impl)));
    if (::bind(socket->impl_->s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket->impl_->s, SOMAXCONN) != 0)
        return nullptr;
    return socket;
}

// Returns the port the system actually bound, which differs from the requested one when
// listenLoopback was given 0; 0 also signals a getsockname failure.
uint16_t TcpSocket::localPort() const {
    sockaddr_in address{};
    int length = sizeof address;
    if (::getsockname(impl_->s, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    return ::ntohs(address.sin_port);
}

std::unique_ptr<TcpSocket> TcpSocket::accept() {
    auto impl = std::make_unique<Impl>();
    impl->s = ::accept(impl_->s, nullptr, nullptr);
    if (impl->s == INVALID_SOCKET) return nullptr;
    return std::unique_ptr<TcpSocket>(new TcpSocket(std::move(impl)));
}

int TcpSocket::waitReadable(int milliseconds) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(impl_->s, &readable);
    // Splits milliseconds into seconds and microseconds, e.g. 1500 becomes {1, 500000}.
    timeval wait{milliseconds / 1000, (milliseconds % 1000) * 1000};
    // Winsock ignores select's first argument; the result is 0 on timeout and 1 when the single
    // socket has data or its peer has closed.
    const int ready = ::select(0, &readable, nullptr, nullptr, &wait);
    return ready == SOCKET_ERROR ? -1 : ready;
}

int TcpSocket::receive(char* buffer, size_t size) {
    const int count = ::recv(impl_->s, buffer, static_cast<int>(size), 0);
    return count == SOCKET_ERROR ? -1 : count;
}

bool TcpSocket::send(std::string_view bytes) {
    while (!bytes.empty()) {
        // send may accept fewer bytes than offered; the loop drops the sent prefix and retries,
        // e.g. 10 bytes with 6 sent leaves 4 for the next call.
        const int sent = ::send(impl_->s, bytes.data(), static_cast<int>(bytes.size()), 0);
        if (sent == SOCKET_ERROR) return false;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

void watchParentProcess(uint32_t pid, void (*onEnd)()) {
    // A pid of 0, or a process that cannot be opened, leaves nothing watched and onEnd is never
    // called.
    if (pid == 0) return;
    HANDLE parent = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!parent) return;
    // onEnd runs on the detached thread, not on the caller's thread.
    std::thread([parent, onEnd] {
        ::WaitForSingleObject(parent, INFINITE);
        onEnd();
    }).detach();
}

}  // namespace rtstandin
