// The program's link sockets under Wine: short bounded waits, the accepted
// client, replies in segments, the end of the connection, and Winsock held
// for the link alone.
#include "traffic/link_sockets.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <stdexcept>
#include <string>

#include "core/winsock_use_win.h"
#include "support/loopback_win.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using Outcome = LinkSockets::Outcome;

// A loopback client of the test, with Winsock of its own.
class TestClient {
public:
    // Connects at once with a blocking connect; the link only needs to be listening, since the
    // connection waits in its backlog until the link accepts it.
    explicit TestClient(uint16_t port) {
        s_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        connected_ = connect(s_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    // The destructor body runs before winsock_ is destroyed, so the socket is closed while this
    // client still holds Winsock.
    ~TestClient() { close(); }
    bool connected() const { return connected_; }
    void send(const std::string& text) { ::send(s_, text.data(), static_cast<int>(text.size()), 0); }
    std::string receive(size_t count) {
        std::string text(count, '\0');
        size_t got = 0;
        while (got < count) {
            // A zero from recv (peer closed) or a negative one (error) ends the loop, so the text
            // returned can be shorter than count.
            const int n = recv(s_, text.data() + got, static_cast<int>(count - got), 0);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        text.resize(got);
        return text;
    }
    void close() {
        if (s_ != INVALID_SOCKET) closesocket(s_);
        s_ = INVALID_SOCKET;
    }

private:
    // Declared before s_, so this client counts as a Winsock owner of its own; the first test
    // relies on it staying after the link lets go.
    WinsockUse winsock_{"test client"};
    SOCKET s_ = INVALID_SOCKET;
    bool connected_ = false;
};

// Accepts within a few short waits (the client's connect may still be on its way).
bool lf_acceptSoon(LinkSockets& sockets) {
    // Up to 40 waits of 250 ms, about 10 s in all; only TimedOut tries again, and Failed or Closed
    // give up at once.
    for (int i = 0; i < 40; ++i) {
        const auto result = sockets.accept(250ms);
        if (result.outcome == Outcome::Done) return true;
        if (result.outcome != Outcome::TimedOut) return false;
    }
    return false;
}

class LinkSocketsTest : public testing::Test {
protected:
    void TearDown() override { sockets.closeAll(); }
    // The program-wide link is shared by every test, so TearDown closes it to let the next test
    // start with nothing listening.
    LinkSockets& sockets = gf_programLinkSockets();
};

TEST_F(LinkSocketsTest, WaitsAreBoundedAndTheClientIsServed) {
    const uint16_t port = test::freeTcpPort();
    const int owners = WinsockUse::ownerCount();
    sockets.listen(std::to_string(port));
    EXPECT_TRUE(sockets.listening());
    // Listening takes exactly one more Winsock owner for the link.
    EXPECT_EQ(WinsockUse::ownerCount(), owners + 1);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(sockets.accept(100ms).outcome, Outcome::TimedOut);
    // The 2 s margin only checks that the 100 ms wait is bounded.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);

    TestClient client(port);
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(lf_acceptSoon(sockets));

    std::array<char, 64> buffer{};
    EXPECT_EQ(sockets.receive(buffer, 100ms).outcome, Outcome::TimedOut);
    // The link's send reports false when the text went out; with no client, as in the third test,
    // it reports true.
    EXPECT_FALSE(sockets.send("Qs999=version\r\n"));
    EXPECT_EQ(client.receive(15), "Qs999=version\r\n");
    // Only part of a reply is sent, so the receive below must return this segment without waiting
    // for more.
    client.send(R"({"version":)");
    auto first = sockets.receive(buffer, 5s);
    ASSERT_EQ(first.outcome, Outcome::Done);
    EXPECT_EQ(std::string(buffer.data(), first.count), R"({"version":)");

    client.close();
    EXPECT_EQ(sockets.receive(buffer, 5s).outcome, Outcome::Closed);
    sockets.closeAll();
    EXPECT_FALSE(sockets.listening());
    // After closeAll the link has given back its owner, so only the test client's one remains
    // above the earlier count.
    EXPECT_EQ(WinsockUse::ownerCount(), owners + 1);  // the test client's own
}

TEST_F(LinkSocketsTest, ClosingTheLinkLeavesOtherOwnersSocketsWorking) {
    const uint16_t port = test::freeTcpPort();
    WinsockUse other("other owner");
    SOCKET udp = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    ASSERT_NE(udp, INVALID_SOCKET);
    sockets.listen(std::to_string(port));
    sockets.closeAll();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding still works after closeAll, which shows the link released only its own hold on
    // Winsock.
    EXPECT_EQ(bind(udp, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << WSAGetLastError();
    closesocket(udp);
}

TEST_F(LinkSocketsTest, WithoutAListenSocketNothingIsAccepted) {
    EXPECT_FALSE(sockets.listening());
    EXPECT_EQ(sockets.accept(250ms).outcome, Outcome::Failed);
    EXPECT_TRUE(sockets.send("exit\r\n"));
}

TEST_F(LinkSocketsTest, BadPortNamesTheFailingStep) {
    try {
        sockets.listen("no such service");
        FAIL() << "listened";
    } catch (const std::runtime_error& e) {
        // A port that is not a number goes to getaddrinfo as a service name; rfind at 0 checks
        // that the message starts with the failing step.
        EXPECT_EQ(std::string(e.what()).rfind("getaddrinfo failed with error ", 0), 0u) << e.what();
    }
    EXPECT_FALSE(sockets.listening());
}

}  // namespace
}  // namespace vorn
