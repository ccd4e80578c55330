#include "support/unanswering_listener_win.h"

namespace vorn::test {

namespace {

// Connections that fill the accept queue of a listener with a backlog of 0.
constexpr int kQueueFillers = 4;

}  // namespace

UnansweringListener::UnansweringListener() : winsock_("test") {
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener_, 0) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    port_ = ntohs(address.sin_port);
    for (int i = 0; i < kQueueFillers; ++i) {
        const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        u_long nonBlocking = 1;
        ioctlsocket(s, FIONBIO, &nonBlocking);
        connect(s, reinterpret_cast<sockaddr*>(&address), length);
        fillers_.push_back(s);
    }
}

UnansweringListener::~UnansweringListener() {
    for (const SOCKET s : fillers_) closesocket(s);
    closesocket(listener_);
}

}  // namespace vorn::test
