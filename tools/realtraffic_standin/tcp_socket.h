#pragma once
// Loopback TCP sockets of the client role: a connection to the program's link
// and the control listener (Winsock in the Windows build, BSD sockets in the
// native one).
#include <cstdint>
#include <memory>
#include <string_view>

namespace rtstandin {

class TcpSocket {
public:
    // Holds the socket library for the sockets of this process.
    class Library {
    public:
        Library();
        ~Library();
        Library(const Library&) = delete;
        Library& operator=(const Library&) = delete;
    };

    // A connection to 127.0.0.1:port; null when it is refused.
    static std::unique_ptr<TcpSocket> connectLoopback(uint16_t port);
    // A listener on 127.0.0.1:port (0: any free port); null on failure.
    static std::unique_ptr<TcpSocket> listenLoopback(uint16_t port);

    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // The bound port of a listener.
    uint16_t localPort() const;
    // Blocks until a client connects; null on failure.
    std::unique_ptr<TcpSocket> accept();
    // 1 readable, 0 nothing within the wait, -1 error.
    int waitReadable(int milliseconds);
    // Bytes received (>0), 0 at the end of the connection, -1 on error.
    int receive(char* buffer, size_t size);
    bool send(std::string_view bytes);

    struct Impl;

private:
    explicit TcpSocket(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Calls onEnd (from another thread) when the process ends; nothing for 0.
void watchParentProcess(uint32_t pid, void (*onEnd)());

}  // namespace rtstandin
