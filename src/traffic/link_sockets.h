#pragma once
// The two sockets of the TCP link to the live-traffic application: the listen
// socket and the one client socket. Every wait is short and bounded, so that
// the link can look at the run's stop flags between waits. The program uses
// Winsock; tests put a scripted stand-in in its place.
#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vorn {

class LinkSockets {
public:
    enum class Outcome {
        Done,      // a client was accepted, or bytes arrived
        TimedOut,  // nothing within the wait
        Closed,    // the client ended the connection (receive only)
        Failed,    // an error; `error` tells it
    };
    struct AcceptResult {
        Outcome outcome = Outcome::Failed;
        // For a failure: the error text. An accepted socket whose TCP_NODELAY
        // failed is closed again and reported with noDelayFailed.
        std::string error;
        bool noDelayFailed = false;
    };
    struct ReceiveResult {
        Outcome outcome = Outcome::Failed;
        size_t count = 0;  // bytes received (Done)
        std::string error;
    };

    virtual ~LinkSockets() = default;

    // Starts Winsock for the link, creates, binds and listens on the port of
    // all local IPv4 addresses; throws std::runtime_error with the failing
    // step's text, everything undone. An open listen socket is closed first.
    virtual void listen(std::string_view port) = 0;
    virtual bool listening() const = 0;
    // Waits at most `wait` for a client; the accepted socket (blocking, no
    // send coalescing) becomes the client socket.
    virtual AcceptResult accept(std::chrono::milliseconds wait) = 0;
    // Sends the whole text on the client socket; the error text on failure.
    virtual std::optional<std::string> send(std::string_view text) = 0;
    // Waits at most `wait` and receives at most buffer.size() bytes.
    virtual ReceiveResult receive(std::span<char> buffer, std::chrono::milliseconds wait) = 0;
    // Closes the client socket (no-op when none is open).
    virtual void closeClient() = 0;
    // Closes both sockets and releases the link's Winsock use.
    virtual void closeAll() = 0;
};

// The sockets of the program (Winsock; none in the native build).
LinkSockets& gf_programLinkSockets();

}  // namespace vorn
