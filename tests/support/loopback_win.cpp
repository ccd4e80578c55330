/*
 * Loopback TCP helpers. freeTcpPort binds port 0 and reports the port the OS chose.
 * acceptsOnLoopback tries one connection. SilentServer listens on an OS-chosen port with a thread
 * that accepts and holds connections until destruction closes the listener.
 */
#include "support/loopback_win.h"

#include <winsock2.h>

#include <vector>

#include "core/winsock_use_win.h"

namespace vorn::test {
namespace {

// Port 0 lets bind pick any free port; every field is in network byte order.
sockaddr_in lf_loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

}  // namespace

uint16_t freeTcpPort() {
    WinsockUse winsock("test");
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = lf_loopback(0);
    int length = sizeof address;
    // Stays 0 when bind or getsockname fails.
    uint16_t port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    closesocket(s);
    return port;
}

bool acceptsOnLoopback(uint16_t port) {
    WinsockUse winsock("test");
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    const sockaddr_in address = lf_loopback(port);
    const bool connected = connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    closesocket(s);
    return connected;
}

SilentServer::SilentServer() : listener_(INVALID_SOCKET) {
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = lf_loopback(0);
    int length = sizeof address;
    // On failure listener_ stays invalid and port_ stays 0, which port() reports.
    if (s == INVALID_SOCKET) return;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0 || listen(s, SOMAXCONN) != 0) {
        closesocket(s);
        return;
    }
    listener_ = s;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this, s] {
        std::vector<SOCKET> held;
        for (;;) {
            const SOCKET c = accept(s, nullptr, nullptr);
            if (c == INVALID_SOCKET) break;  // the listener was closed
            held.push_back(c);
            ++accepted_;
        }
        // Held connections are closed only once accept fails.
        for (const SOCKET c : held) closesocket(c);
    });
}

SilentServer::~SilentServer() {
    // Closing the listener makes the blocked accept fail, which ends the loop; without it join
    // would wait forever.
    if (listener_ != INVALID_SOCKET) closesocket(static_cast<SOCKET>(listener_));
    if (thread_.joinable()) thread_.join();
}

}  // namespace vorn::test
