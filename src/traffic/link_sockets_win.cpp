#include "traffic/link_sockets.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <memory>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>

#include "core/winsock_use_win.h"
#include "traffic/winsock_error_text.h"

namespace vorn {
namespace {

// A blocked send to a client that stopped reading gives up after this long.
constexpr DWORD kSendTimeoutMs = 2000;

std::string lf_lastErrorText() { return gf_winsockErrorText(::WSAGetLastError()); }

class Socket {
public:
    Socket() = default;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() { reset(); }
    void reset(SOCKET s = INVALID_SOCKET) {
        if (s_ != INVALID_SOCKET) ::closesocket(s_);
        s_ = s;
    }
    SOCKET release() { return std::exchange(s_, INVALID_SOCKET); }
    SOCKET get() const { return s_; }
    bool valid() const { return s_ != INVALID_SOCKET; }

private:
    SOCKET s_ = INVALID_SOCKET;
};

struct AddrInfoFree {
    void operator()(addrinfo* info) const { ::freeaddrinfo(info); }
};

// Waits until the socket is readable: 1 readable, 0 time-out, SOCKET_ERROR.
int lf_waitReadable(SOCKET s, std::chrono::milliseconds wait) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(s, &readable);
    const long ms = static_cast<long>(std::max<int64_t>(0, wait.count()));
    timeval timeout{ms / 1000, (ms % 1000) * 1000};
    return ::select(0, &readable, nullptr, nullptr, &timeout);
}

class WinsockLinkSockets final : public LinkSockets {
public:
    void listen(std::string_view port) override {
        closeAll();
        auto winsock = std::make_unique<WinsockUse>("TCP link");
        if (!winsock->started()) throw std::runtime_error(fmt::format("WSAStartup failed with error {}", winsock->startError()));

        addrinfo hints{};
        hints.ai_flags = AI_PASSIVE;
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_protocol = IPPROTO_TCP;
        addrinfo* raw = nullptr;
        const std::string portText(port);
        if (const int error = ::getaddrinfo(nullptr, portText.c_str(), &hints, &raw); error != 0)
            throw std::runtime_error(fmt::format("getaddrinfo failed with error {}", error));
        std::unique_ptr<addrinfo, AddrInfoFree> addresses(raw);

        Socket s;
        s.reset(::socket(addresses->ai_family, addresses->ai_socktype, addresses->ai_protocol));
        if (!s.valid()) throw std::runtime_error("socket failed with error " + lf_lastErrorText());
        u_long nonBlocking = 0;
        if (::ioctlsocket(s.get(), FIONBIO, &nonBlocking) == SOCKET_ERROR)
            throw std::runtime_error("ioctlsocket failed with error " + lf_lastErrorText());
        const BOOL reuse = TRUE;
        if (::setsockopt(s.get(), SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse), sizeof reuse) ==
            SOCKET_ERROR)
            throw std::runtime_error("setsockopt(SO_REUSEADDR) failed");
        if (::bind(s.get(), addresses->ai_addr, static_cast<int>(addresses->ai_addrlen)) == SOCKET_ERROR)
            throw std::runtime_error(fmt::format("Bind failed at port {} with error {}", port, lf_lastErrorText()));
        addresses.reset();
        if (::listen(s.get(), SOMAXCONN) == SOCKET_ERROR)
            throw std::runtime_error("listen failed with error " + lf_lastErrorText());

        winsock_ = std::move(winsock);
        listen_.reset(s.release());
    }

    bool listening() const override { return listen_.valid(); }

    AcceptResult accept(std::chrono::milliseconds wait) override {
        if (!listen_.valid()) return {Outcome::Failed, "no listen socket", false};
        const int ready = lf_waitReadable(listen_.get(), wait);
        if (ready == SOCKET_ERROR) return {Outcome::Failed, lf_lastErrorText(), false};
        if (ready == 0) return {Outcome::TimedOut, {}, false};
        const SOCKET accepted = ::accept(listen_.get(), nullptr, nullptr);
        if (accepted == INVALID_SOCKET) return {Outcome::Failed, lf_lastErrorText(), false};
        const char noDelay = 1;
        if (::setsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, &noDelay, 1) == SOCKET_ERROR) {
            AcceptResult result{Outcome::Failed, lf_lastErrorText(), true};
            ::closesocket(accepted);
            return result;
        }
        // Best effort: without it a send to a client that stopped reading may
        // block longer.
        const DWORD sendTimeout = kSendTimeoutMs;
        ::setsockopt(accepted, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&sendTimeout),
                     sizeof sendTimeout);
        client_.reset(accepted);
        return {Outcome::Done, {}, false};
    }

    std::optional<std::string> send(std::string_view text) override {
        while (!text.empty()) {
            const int sent = ::send(client_.get(), text.data(), static_cast<int>(text.size()), 0);
            if (sent == SOCKET_ERROR) return lf_lastErrorText();
            text.remove_prefix(static_cast<size_t>(sent));
        }
        return std::nullopt;
    }

    ReceiveResult receive(std::span<char> buffer, std::chrono::milliseconds wait) override {
        const int ready = lf_waitReadable(client_.get(), wait);
        if (ready == SOCKET_ERROR) return {Outcome::Failed, 0, lf_lastErrorText()};
        if (ready == 0) return {Outcome::TimedOut, 0, {}};
        const int count = ::recv(client_.get(), buffer.data(), static_cast<int>(buffer.size()), 0);
        if (count == SOCKET_ERROR) return {Outcome::Failed, 0, lf_lastErrorText()};
        if (count == 0) return {Outcome::Closed, 0, {}};
        return {Outcome::Done, static_cast<size_t>(count), {}};
    }

    void closeClient() override { client_.reset(); }

    void closeAll() override {
        listen_.reset();
        client_.reset();
        winsock_.reset();
    }

private:
    // Declared first: Winsock outlives both sockets.
    std::unique_ptr<WinsockUse> winsock_;
    Socket listen_;
    Socket client_;
};

}  // namespace

LinkSockets& gf_programLinkSockets() {
    // Never destroyed: closing down closes the sockets, and Winsock's own
    // bookkeeping may be gone when static objects are destroyed.
    static auto* sockets = new WinsockLinkSockets;
    return *sockets;
}

}  // namespace vorn
