#pragma once
// The socket of one UDP reader: started socket library, an IPv4 datagram
// socket bound to a port, a wait for the next datagram and its receipt. The
// Windows build uses Winsock (counted per owner), the portable build BSD
// sockets, so the receive loop runs and is tested on both.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vorn {

struct ReceiveResult {
    enum class Kind {
        Datagram,  // `bytes` were received (a count at the limit or above is an overrun)
        Oversize,  // the datagram did not fit the limit
        Ignored,   // an error that says nothing about this socket (a port-unreachable report)
        Failed,    // `errorText` says why
    };
    Kind kind = Kind::Ignored;
    size_t bytes = 0;
    std::string errorText;
};

class ReaderSocket {
public:
    // Starts the socket library for the owner; throws std::runtime_error
    // "WSA startup error: {}" when it cannot.
    explicit ReaderSocket(std::string_view owner);
    ~ReaderSocket();
    ReaderSocket(const ReaderSocket&) = delete;
    ReaderSocket& operator=(const ReaderSocket&) = delete;

    // Creates the socket and binds it to 127.0.0.1 (loopbackOnly) or to every
    // local address; throws std::runtime_error "failed to create the socket,
    // error: {}" or "bind to stream socket failed, error: {}".
    void open(uint16_t port, bool loopbackOnly);
    enum class Wait { Readable, TimedOut, Failed };
    Wait waitReadable(std::chrono::milliseconds timeout);
    // Receives the next datagram into buffer, at most `limit` bytes.
    ReceiveResult receive(char* buffer, size_t limit);
    // Closes the socket when it is open; the library stays started.
    void close();
    bool isOpen() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vorn
