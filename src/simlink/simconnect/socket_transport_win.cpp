/*
 * Opens the TCP transport of a SimConnect connection. gf_openSocketTransport takes a Winsock use,
 * resolves the name for the requested family and tries each resolved address in turn through
 * lf_connect. lf_connect connects without blocking and polls select in slices, so a stop request
 * is seen within one slice. The connected socket goes to SocketTransport, which keeps the Winsock
 * use alive beside it and gives OverlappedTransport overlapped WSARecv and WSASend starts, plus a
 * close that shuts the socket down and cancels pending I/O. ScopedSocket owns the raw socket, so
 * an early return closes it.
 */
#include "simlink/simconnect/socket_transport_win.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <memory>
#include <utility>

#include "core/log.h"
#include "simlink/simconnect/overlapped_transport_win.h"
#include "core/winsock_use_win.h"

namespace vorn {
namespace {

// Move-only owner of one socket; a moved-from object holds INVALID_SOCKET, so closesocket runs
// once for each socket.
class ScopedSocket {
public:
    ScopedSocket() = default;
    explicit ScopedSocket(SOCKET s) : s_(s) {}
    ScopedSocket(const ScopedSocket&) = delete;
    ScopedSocket& operator=(const ScopedSocket&) = delete;
    ScopedSocket(ScopedSocket&& o) noexcept : s_(std::exchange(o.s_, INVALID_SOCKET)) {}
    // The self-move check keeps reset from closing the very socket that is about to be taken over.
    ScopedSocket& operator=(ScopedSocket&& o) noexcept {
        if (this != &o) {
            reset();
            s_ = std::exchange(o.s_, INVALID_SOCKET);
        }
        return *this;
    }
    ~ScopedSocket() { reset(); }
    void reset() {
        if (s_ != INVALID_SOCKET) ::closesocket(s_);
        s_ = INVALID_SOCKET;
    }
    SOCKET get() const { return s_; }
    bool valid() const { return s_ != INVALID_SOCKET; }

private:
    SOCKET s_ = INVALID_SOCKET;
};

// Deleter for the list from getaddrinfo, so the list is freed on every return path of
// gf_openSocketTransport.
struct AddrInfoFree {
    void operator()(addrinfo* info) const { ::freeaddrinfo(info); }
};

class SocketTransport final : public OverlappedTransport {
public:
    SocketTransport(std::unique_ptr<WinsockUse> winsock, ScopedSocket socket, uint32_t maxReceiveSize)
        : OverlappedTransport(maxReceiveSize), winsock_(std::move(winsock)), socket_(std::move(socket)) {}

    // The socket seen as a HANDLE, as begin and CancelIoEx take it.
    HANDLE handle() const { return reinterpret_cast<HANDLE>(socket_.get()); }

protected:
    // True when the receive completed at once or is pending; either way the result arrives through
    // the overlapped structure. Any other error is left in error and gives false. No byte count is
    // asked for because the call is overlapped.
    bool startRead(std::span<std::byte> buffer, OVERLAPPED* overlapped, DWORD& error) override {
        WSABUF wsaBuffer{static_cast<ULONG>(buffer.size()), reinterpret_cast<char*>(buffer.data())};
        DWORD flags = 0;
        if (::WSARecv(socket_.get(), &wsaBuffer, 1, nullptr, &flags, overlapped, nullptr) == 0) return true;
        error = static_cast<DWORD>(::WSAGetLastError());
        return error == WSA_IO_PENDING;
    }
    // The same contract for a send; WSABUF takes a non-const pointer, but the bytes are only read.
    bool startWrite(std::span<const std::byte> bytes, OVERLAPPED* overlapped, DWORD& error) override {
        WSABUF wsaBuffer{static_cast<ULONG>(bytes.size()),
                         const_cast<char*>(reinterpret_cast<const char*>(bytes.data()))};
        if (::WSASend(socket_.get(), &wsaBuffer, 1, nullptr, 0, overlapped, nullptr) == 0) return true;
        error = static_cast<DWORD>(::WSAGetLastError());
        return error == WSA_IO_PENDING;
    }
    // Shutdown ends the exchange in both directions, and CancelIoEx aborts reads and writes still
    // pending on the handle, before the socket is closed; a second call stops at the valid check.
    void closeHandle() override {
        if (!socket_.valid()) return;
        ::shutdown(socket_.get(), SD_BOTH);
        ::CancelIoEx(handle(), nullptr);
        socket_.reset();
    }

private:
    // Declared first: Winsock outlives the socket.
    std::unique_ptr<WinsockUse> winsock_;
    ScopedSocket socket_;
};

// Connects a new overlapped socket to one address without blocking for more
// than a slice at a time; an invalid socket when it failed, timed out or
// stop was requested. The socket is blocking again on success.
ScopedSocket lf_connect(const addrinfo& address, const std::stop_token& stop) {
    // The overlapped flag is required because SocketTransport issues overlapped WSARecv and
    // WSASend on this socket.
    ScopedSocket socket(
        ::WSASocketW(address.ai_family, address.ai_socktype, address.ai_protocol, nullptr, 0, WSA_FLAG_OVERLAPPED));
    if (!socket.valid()) return {};
    // Non-blocking, so connect returns at once with WSAEWOULDBLOCK instead of waiting for the
    // peer.
    u_long nonBlocking = 1;
    if (::ioctlsocket(socket.get(), FIONBIO, &nonBlocking) != 0) return {};
    if (::connect(socket.get(), address.ai_addr, static_cast<int>(address.ai_addrlen)) != 0 &&
        ::WSAGetLastError() != WSAEWOULDBLOCK) {
        return {};
    }
    // waited adds up slice lengths, not measured time: with 3000 ms and 100 ms slices there are at
    // most 30 select calls.
    for (auto waited = std::chrono::milliseconds(0); waited < kSocketConnectTimeout; waited += kSocketConnectSlice) {
        if (stop.stop_requested()) return {};
        fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(socket.get(), &writable);
        FD_SET(socket.get(), &failed);
        // For the 100 ms slice this gives 0 s and 100000 µs; the seconds field stays 0, so it
        // holds only for slices under one second.
        timeval slice{0, static_cast<long>(std::chrono::microseconds(kSocketConnectSlice).count())};
        // Winsock ignores the first argument; writable means connected, and the exception set
        // reports a connect that failed.
        const int ready = ::select(0, nullptr, &writable, &failed, &slice);
        if (ready < 0 || FD_ISSET(socket.get(), &failed)) return {};
        if (ready > 0 && FD_ISSET(socket.get(), &writable)) {
            u_long blocking = 0;
            if (::ioctlsocket(socket.get(), FIONBIO, &blocking) != 0) return {};
            return socket;
        }
    }
    return {};
}

}  // namespace

std::shared_ptr<Transport> gf_openSocketTransport(bool ipv6, const std::string& address, const std::string& port,
                                                  uint32_t maxReceiveSize, bool disableNagle,
                                                  std::shared_ptr<TransportSink> sink, const std::stop_token& stop) {
    // Taken first and moved into the transport, so Winsock stays started for the connection's
    // life; any early return releases it.
    auto winsock = std::make_unique<WinsockUse>("SimConnect");
    if (!winsock->started()) return nullptr;

    addrinfo hints{};
    hints.ai_family = ipv6 ? AF_INET6 : AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    // A resolve error or an empty result gives null before any socket exists.
    if (::getaddrinfo(address.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr) return nullptr;
    const std::unique_ptr<addrinfo, AddrInfoFree> results(found);

    ScopedSocket socket;
    // Stops at the first address that connects, or when stop is requested between addresses.
    for (const addrinfo* a = found; a != nullptr && !socket.valid() && !stop.stop_requested(); a = a->ai_next) {
        socket = lf_connect(*a, stop);
    }
    if (!socket.valid()) return nullptr;
    // The result of setsockopt is not checked; a failure leaves Nagle on.
    if (disableNagle) {
        const BOOL on = TRUE;
        ::setsockopt(socket.get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    }
    auto transport = std::make_shared<SocketTransport>(std::move(winsock), std::move(socket), maxReceiveSize);
    const HANDLE handle = transport->handle();
    // begin gets the handle and the sink; when it fails, the caller gets null.
    if (!transport->begin(handle, std::move(sink))) return nullptr;
    return transport;
}

}  // namespace vorn
