// The TCP link against scripted sockets: the line formats, the version
// handshake and its reply, the lost client and the wait for a new one.
#include "traffic/tcp_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "core/panel/panel_state.h"
#include "core/panel/status_line.h"
#include "core/run_control/exit_reason.h"
#include "core/run_control/run_state.h"
#include "core/run_flags.h"
#include "core/traffic_time.h"
#include "simlink/sim_state.h"
#include "support/scripted_link_sockets.h"
#include "support/settings_file.h"
#include "traffic/link_sockets.h"
#include "traffic/realtraffic_detection.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using Outcome = LinkSockets::Outcome;
using test::ScriptedSockets;

UserAircraftData lf_user(double lat, double lon) {
    UserAircraftData user;
    user.latitude = lat;
    user.longitude = lon;
    return user;
}

class TcpLinkTest : public test::SettingsFileTest {
protected:
    void SetUp() override {
        SettingsFileTest::SetUp();
        gf_clearStopUnlessClosed();
        gf_setLinkSocketsForTest(&sockets);
        realTrafficDetected = true;
        linkConnected = false;
        professionalEdition = false;
        scanNowAllowed = true;
        mainWindow.linkLight = false;
        mainWindow.liveTrafficVersionText.clear();
        gf_resetStatusLine();
        userAircraft = lf_user(52.0, 4.0);
    }
    void TearDown() override {
        gf_setLinkSocketsForTest(nullptr);
        windowClosed = false;
        gf_clearStopUnlessClosed();
        linkConnected = false;
        userAircraft = {};
        SettingsFileTest::TearDown();
    }
    // Connects a client that answers the version request with the reply.
    void handshake(std::string reply) {
        sockets.segments.push_back({Outcome::Done, std::move(reply)});
        gf_waitForRealTraffic();
        sockets.sent.clear();
    }
    bool waitsAreShort() const {
        return std::all_of(sockets.waits.begin(), sockets.waits.end(), [](milliseconds w) { return w <= 250ms; });
    }

    ScriptedSockets sockets;
};

TEST(TcpLinkLines, PositionLineInWholeNumbersAndRadians) {
    UserAircraftData user = lf_user(52.0, 4.0);
    user.pitch = 0.05;
    user.bank = -0.1;
    user.heading = 1.5;
    user.altitude = 1234.5;
    user.groundSpeed = 0.25;
    EXPECT_EQ(gf_qs121Line(user), "Qs121=5000;-10000;1.500000;1234500;250;0.907571;0.069813\r\n");
    user.altitude = 35000.0;
    user.groundSpeed = 451.3;
    EXPECT_EQ(gf_qs121Line(user), "Qs121=5000;-10000;1.500000;35000000;451300;0.907571;0.069813\r\n");
}

TEST(TcpLinkLines, TimeLineInMilliseconds) {
    EXPECT_EQ(gf_qs123Line(1700000000), "Qs123=1700000000000\r\n");
}

TEST_F(TcpLinkTest, HandshakeAsksForTheVersionAndShowsTheEdition) {
    struct Case {
        std::string reply;
        std::string panelText;
        bool professional;
    };
    for (const Case& c : {Case{R"({"version":"10.0.1","level":2})", "RT prof edition: 10.0.1", true},
                          Case{R"({"version":"10.0.1"})", "RT stnd edition: 10.0.1", false},
                          Case{R"({"version":"10.0.1","level":1})", "RT stnd edition: 10.0.1", false},
                          Case{R"({"level":"2"})", "RT stnd edition: ", false}}) {
        SCOPED_TRACE(c.reply);
        linkConnected = false;
        sockets = ScriptedSockets{};
        sockets.timeoutsBeforeClient = 3;
        sockets.segments.push_back({Outcome::Done, c.reply + "\r\n"});
        gf_waitForRealTraffic();
        EXPECT_EQ(sockets.sent, std::vector<std::string>{"Qs999=version\r\n"});
        EXPECT_EQ(mainWindow.liveTrafficVersionText.get(), c.panelText);
        EXPECT_EQ(professionalEdition.load(), c.professional);
        EXPECT_TRUE(linkConnected.load());
        EXPECT_TRUE(mainWindow.linkLight.load());
        EXPECT_FALSE(scanNowAllowed.load());
        EXPECT_TRUE(waitsAreShort());
    }
    EXPECT_TRUE(logHas("Waiting for RealTraffic to connect to |Corvane_P3D ..."));
    EXPECT_TRUE(logHas("RealTraffic connected"));
    EXPECT_EQ(gf_statusLineView().text, "");
}

TEST_F(TcpLinkTest, RepliesThatCarryNoVersion) {
    struct Case {
        std::string name;
        std::vector<ScriptedSockets::Segment> segments;
        std::string logLine;  // empty: "No RealTraffic version received?" is not shown
    };
    const std::string overrun(kLinkReceiveBufferSize, ' ');
    const std::vector<Case> cases{
        {"empty: the client closes", {{Outcome::Closed, {}}}, "No RealTraffic version received?"},
        {"failed receive", {{Outcome::Failed, {}}}, "receive: 10054 Connection reset by peer"},
        {"not an object", {{Outcome::Done, "[1,2]"}}, ""},
        {"garbage", {{Outcome::Done, "HELLO FROM ANOTHER PROGRAM\r\n"}}, "No RealTraffic version received?"},
        {"cut short", {{Outcome::Done, R"({"version":"10.)"}, {Outcome::Closed, {}}},
         "No RealTraffic version received?"},
        {"exactly the buffer", {{Outcome::Done, overrun}}, "receive: buffer overrun: 16384"},
        // Numbers beyond a double's range: the parser's out_of_range error.
        {"a number beyond a double", {{Outcome::Done, "2e822"}}, "No RealTraffic version received?"},
        {"a level beyond a double", {{Outcome::Done, R"({"version":"1","level":1e400})"}},
         "No RealTraffic version received?"},
        {"beyond a double, then cut short", {{Outcome::Done, R"({"level":-1e400,"versi)"}, {Outcome::Closed, {}}},
         "No RealTraffic version received?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        markLog();
        linkConnected = false;
        professionalEdition = true;
        mainWindow.liveTrafficVersionText.set("RT prof edition: 9");
        gf_resetStatusLine();
        sockets = ScriptedSockets{};
        for (const auto& segment : c.segments) sockets.segments.push_back(segment);
        gf_waitForRealTraffic();
        EXPECT_FALSE(professionalEdition.load());
        if (c.logLine.empty()) {
            EXPECT_EQ(mainWindow.liveTrafficVersionText.get(), "");
            EXPECT_FALSE(logHas("No RealTraffic version received?"));
        } else {
            EXPECT_TRUE(logHas(c.logLine));
            EXPECT_TRUE(logHas("No RealTraffic version received?"));
        }
        // The session goes on: the link counts as connected.
        EXPECT_TRUE(logHas("RealTraffic connected"));
        EXPECT_TRUE(linkConnected.load());
    }
}

TEST_F(TcpLinkTest, BadRepliesLogTheirJsonError) {
    for (const auto& [reply, error] : {std::pair{"HELLO", "parse_error"}, std::pair{"2e822", "out_of_range"}}) {
        SCOPED_TRACE(reply);
        markLog();
        linkConnected = false;
        sockets = ScriptedSockets{};
        sockets.segments.push_back({Outcome::Done, reply});
        gf_waitForRealTraffic();
        const auto lines = newLogLines();
        const std::string start = std::string("===> RealTraffic version reply: [json.exception.") + error;
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.rfind(start, 0) == 0; }));
    }
}

TEST_F(TcpLinkTest, ReplyIsReadUntilItsObjectIsComplete) {
    sockets.segments = {{Outcome::Done, R"( {"version":"10.0.1",)"},
                        {Outcome::TimedOut, {}},
                        {Outcome::Done, R"( "level":2, "note":"a } in a text"})"},
                        {Outcome::Done, "never read"}};
    linkConnected = true;
    EXPECT_EQ(lf_receiveVersionReply(), R"( {"version":"10.0.1", "level":2, "note":"a } in a text"})");
    EXPECT_EQ(sockets.segments.size(), 1u);

    // One byte below the limit is still a reply.
    std::string largest = R"({"version":")" + std::string(kLinkReceiveBufferSize - 30, 'v') + R"(","level":2})";
    largest.resize(kLinkReceiveBufferSize - 1, ' ');
    sockets.segments = {{Outcome::Done, largest.substr(0, 5000)}, {Outcome::Done, largest.substr(5000)}};
    EXPECT_EQ(lf_receiveVersionReply().size(), kLinkReceiveBufferSize - 1);
}

TEST_F(TcpLinkTest, SilentClientCountsAsNoReplyAfterTheTimeOut) {
    sockets.segments = {{Outcome::Done, R"({"version":)"}};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(lf_receiveVersionReply(60ms), "");
    EXPECT_GE(std::chrono::steady_clock::now() - start, 60ms);
    EXPECT_TRUE(waitsAreShort());
}

TEST_F(TcpLinkTest, CloseClickEndsTheWaitForTheClient) {
    sockets.clientWaiting = false;
    sockets.onAccept = [this] {
        if (sockets.waits.size() == 5) gf_requestUserClose();
    };
    gf_waitForRealTraffic();
    EXPECT_EQ(sockets.waits.size(), 5u);
    EXPECT_TRUE(waitsAreShort());
    EXPECT_FALSE(linkConnected.load());
    EXPECT_TRUE(sockets.sent.empty());
    EXPECT_FALSE(logHas("RealTraffic connected"));
}

TEST_F(TcpLinkTest, NothingWithoutRealTraffic) {
    realTrafficDetected = false;
    gf_waitForRealTraffic();
    linkConnected = true;
    gf_sendOwnPosition();
    EXPECT_TRUE(sockets.waits.empty());
    EXPECT_TRUE(sockets.sent.empty());
}

TEST_F(TcpLinkTest, FailedNoDelayLeavesTheConnectionUnused) {
    sockets.noDelayFails = true;
    gf_waitForRealTraffic();
    EXPECT_FALSE(linkConnected.load());
    EXPECT_TRUE(sockets.sent.empty());
    const auto lines = newLogLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("waitForClient interrupted: ", 0) == 0 &&
               line.find(" setsockopt failed with error 10022 Invalid argument") != std::string::npos;
    }));
}

TEST_F(TcpLinkTest, PositionLinesGoOnlyToAConnectedClientWithAKnownPosition) {
    handshake(R"({"version":"10.0.1"})");
    gf_sendOwnPosition();
    ASSERT_EQ(sockets.sent.size(), 1u);
    EXPECT_EQ(sockets.sent[0].rfind("Qs121=0;0;0.000000;0;0;0.907571;0.069813\r\n", 0), 0u);

    userAircraft = lf_user(0.00005, 0.00005);
    gf_sendOwnPosition();
    EXPECT_EQ(sockets.sent.size(), 1u);
}

TEST_F(TcpLinkTest, TimeLinesOnlyWithATimeAndAClient) {
    gf_sendQs123(1700000000);
    EXPECT_TRUE(sockets.sent.empty());
    handshake(R"({"version":"10.0.1","level":2})");
    gf_sendQs123(0);
    gf_sendQs123(1700000000);
    EXPECT_EQ(sockets.sent, std::vector<std::string>{"Qs123=1700000000000\r\n"});
}

TEST_F(TcpLinkTest, LostClientIsToldAndAwaitedWithoutAnotherVersionRequest) {
    handshake(R"({"version":"10.0.1"})");
    trafficTime = 1700000000.0;
    sockets.sendsFail = true;
    gf_sendOwnPosition();
    EXPECT_FALSE(linkConnected.load());
    EXPECT_FALSE(mainWindow.linkLight.load());
    EXPECT_EQ(sockets.clientCloses, 1);
    EXPECT_EQ(trafficTime.load(), 0.0);
    EXPECT_TRUE(logHas("sendDataPacket to RealTraffic failed: 10054 Connection reset by peer"));
    EXPECT_TRUE(logHas("RealTraffic client socket closed"));
    EXPECT_NE(gf_statusLineView().text.find(" RealTraffic gone? Wait for RealTraffic to re-connect ..."),
              std::string::npos);

    // Each later report looks for the client once, without waiting, and the
    // one that finds it sends nothing.
    sockets.sendsFail = false;
    sockets.waits.clear();
    sockets.timeoutsBeforeClient = 4;
    for (int call = 0; call < 4; ++call) {
        gf_sendOwnPosition();
        EXPECT_FALSE(linkConnected.load());
        EXPECT_TRUE(gf_awaitingLiveTrafficClient());
    }
    gf_sendOwnPosition();
    EXPECT_EQ(sockets.waits, std::vector<milliseconds>(5, 0ms));
    EXPECT_TRUE(linkConnected.load());
    EXPECT_FALSE(gf_awaitingLiveTrafficClient());
    EXPECT_TRUE(mainWindow.linkLight.load());
    EXPECT_TRUE(sockets.sent.empty());
    const auto lines = newLogLines();
    const std::string reconnected = " RealTraffic re-connected";
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.size() > reconnected.size() &&
               line.compare(line.size() - reconnected.size(), reconnected.size(), reconnected) == 0;
    })) << "no re-connected line";
    gf_sendOwnPosition();
    EXPECT_EQ(sockets.sent.size(), 1u);
}

TEST_F(TcpLinkTest, ClientLostOnATimeLineIsHandledAsOnAPositionLine) {
    handshake(R"({"version":"10.0.1","level":2})");
    sockets.sendsFail = true;
    gf_sendQs123(1700000000);
    EXPECT_FALSE(linkConnected.load());
    EXPECT_FALSE(mainWindow.linkLight.load());
    EXPECT_NE(gf_statusLineView().text.find(" RealTraffic gone?"), std::string::npos);
}

TEST_F(TcpLinkTest, NoWaitForANewClientOnceTheRunIsEnding) {
    gf_requestStop(ExitReason::ReaderError, 15);
    gf_sendOwnPosition();
    EXPECT_TRUE(sockets.waits.empty());
}

TEST_F(TcpLinkTest, ClosingSaysExitToAConnectedClientOnly) {
    gf_closeLiveTrafficLink();
    EXPECT_TRUE(sockets.sent.empty());
    EXPECT_EQ(sockets.allCloses, 1);
    handshake(R"({"version":"10.0.1"})");
    gf_closeLiveTrafficLink();
    EXPECT_EQ(sockets.sent, std::vector<std::string>{"exit\r\n"});
    EXPECT_EQ(sockets.allCloses, 2);
    EXPECT_FALSE(linkConnected.load());
}

}  // namespace
}  // namespace vorn
