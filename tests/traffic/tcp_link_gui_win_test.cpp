// The whole program with RealTraffic detected, against the simulator stand-in
// and RealTraffic's TCP client: the handshake, the position and time lines,
// a dropped and a new client, "exit" at the end, AEROWINX, and the close click
// while no client has connected.
#include <windows.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <thread>

#include "core/paths.h"
#include "support/files.h"
#include "support/loopback_win.h"
#include "support/program_win.h"
#include "support/sim_link_fixture.h"
#include "support/standin_win.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::logLinesWith;
using test::RunningProgram;
using test::StandIn;
using test::waitForLogWith;

constexpr auto kStartTimeout = 20s;
constexpr auto kConnectTimeout = 60s;
constexpr auto kStepTimeout = 20s;
constexpr auto kExitTimeout = 10s;
// Position lines go out once a second from the main loop on, which starts
// after up to 15 s without traffic; the first time line waits for the main
// loop's fifteenth second.
constexpr auto kLoopTimeout = 60s;
constexpr auto kTimeLineTimeout = 90s;

#define ASSERT_LOG_WITH(dir, fragment, timeout) \
    ASSERT_TRUE(waitForLogWith(dir, fragment, timeout)) << test::readFile((dir) / "Log.txt")

// The program with RealTraffic installed (its RealTraffic.jar in AppData),
// the simulator stand-in, and the link on a port of the test's own.
class TcpLinkGuiTest : public testing::Test {
protected:
    void SetUp() override {
        dir = test::programDir();
        jar = test::realTrafficJar();
        fs::create_directories(jar.parent_path());
        test::writeFile(jar, "stand-in");
        sim = std::make_unique<StandIn>(test::freshDir("tcp_link_sim"), "--pipe none --tcp4 0");
        ASSERT_TRUE(sim->ready());
        test::writeSimConnectCfg(dir, sim->tcp4Port());
        port = test::freeTcpPort();
        ASSERT_NE(port, 0);
    }
    void TearDown() override {
        program.reset();
        client.reset();
        sim.reset();
        std::error_code ec;
        fs::remove(jar, ec);
        // The next program in this prefix listens on its usual port again.
        fs::remove(test::programDataFolder() / "parameters.xml", ec);
    }
    void startProgram(bool aerowinx = false) {
        test::writeProgramSettings({{"SIM_INSTALL_PATH", gf_pathToUtf8(dir)},
                                    {"PORT_NUMBER", std::to_string(port)},
                                    {"AEROWINX", aerowinx ? "true" : "false"}});
        program = std::make_unique<RunningProgram>(test::hookedProgramExe(), dir);
        window = program->waitWindow(L"Corvane_P3D", kStartTimeout);
        ASSERT_NE(window, nullptr);
    }
    void startClient(const std::string& reply) {
        client = std::make_unique<StandIn>(test::realTrafficStandInExe(), test::freshDir("tcp_link_client"),
                                           "--tcp-port " + std::to_string(port) + " --reply " + reply);
        ASSERT_TRUE(client->ready());
    }
    // The lines the client received, in order.
    std::vector<std::string> received() const {
        std::vector<std::string> lines;
        for (const auto& e : client->journal())
            if (e.value("event", "") == "line") lines.push_back(e.value("text", ""));
        return lines;
    }
    int receivedWith(const std::string& prefix) const {
        int count = 0;
        for (const std::string& line : received()) count += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }
    bool waitReceived(const std::string& prefix, int count, std::chrono::milliseconds timeout) const {
        return client->waitForJournal([&](const nlohmann::json&) { return receivedWith(prefix) >= count; }, timeout);
    }
    int connections() const {
        int count = 0;
        for (const auto& e : client->journal()) count += e.value("event", "") == "connected" ? 1 : 0;
        return count;
    }
    // The panel's link light and version text, as the hooked program logs them.
    std::string linkState() {
        const size_t before = logLinesWith(dir, "Test: link light ").size();
        PostMessageW(window, test::kMsgTestLogLinkState, 0, 0);
        test::gf_waitUntil([&] { return logLinesWith(dir, "Test: link light ").size() > before; }, 5s);
        const auto lines = logLinesWith(dir, "Test: link light ");
        return lines.size() > before ? lines.back() : "";
    }
    void closeAndExpectExit() {
        PostMessageW(window, WM_CLOSE, 0, 0);
        ASSERT_LOG_WITH(dir, "Exiting: USER CLOSED SIM", kStepTimeout);
        EXPECT_EQ(program->waitExit(kExitTimeout), std::optional<DWORD>(0));
    }

    fs::path dir, jar;
    uint16_t port = 0;
    std::unique_ptr<StandIn> sim, client;
    std::unique_ptr<RunningProgram> program;
    HWND window = nullptr;
};

TEST_F(TcpLinkGuiTest, ProfessionalHandshakeInTwoSegmentsThenPositionAndTimeLinesAndExit) {
    startClient("split");
    startProgram();
    ASSERT_LOG_WITH(dir, "RealTraffic connected", kConnectTimeout);
    EXPECT_EQ(linkState(), "Test: link light 1 version RT prof edition: 10.0.1");
    EXPECT_TRUE(logLinesWith(dir, "No RealTraffic version received?").empty());

    ASSERT_TRUE(waitReceived("Qs121=", 3, kLoopTimeout));
    ASSERT_TRUE(waitReceived("Qs123=", 1, kTimeLineTimeout)) << test::readFile(dir / "Log.txt");
    const auto lines = received();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Qs999=version");
    for (const std::string& line : lines) {
        if (line.rfind("Qs123=", 0) != 0) continue;
        // The simulator's time in Unix milliseconds: whole seconds after 2001.
        const int64_t millis = std::stoll(line.substr(6));
        EXPECT_GT(millis, int64_t{1000000000} * 1000);
        EXPECT_EQ(millis % 1000, 0);
    }
    EXPECT_EQ(receivedWith("Qs999=version"), 1);

    closeAndExpectExit();
    ASSERT_TRUE(waitReceived("exit", 1, kStepTimeout));
    EXPECT_EQ(received().back(), "exit");
}

TEST_F(TcpLinkGuiTest, DroppedClientIsAwaitedAndTheNewOneServedWithoutANewHandshake) {
    startClient("standard");
    startProgram();
    ASSERT_LOG_WITH(dir, "RealTraffic connected", kConnectTimeout);
    EXPECT_EQ(linkState(), "Test: link light 1 version RT stnd edition: 10.0.1");
    ASSERT_TRUE(waitReceived("Qs121=", 2, kLoopTimeout));

    ASSERT_EQ(client->control("drop"), "ok");
    ASSERT_LOG_WITH(dir, " RealTraffic gone? Wait for RealTraffic to re-connect ...", kStepTimeout);
    EXPECT_EQ(linkState(), "Test: link light 0 version RT stnd edition: 10.0.1");
    const int before = receivedWith("Qs121=");
    ASSERT_EQ(client->control("connect"), "ok");
    ASSERT_LOG_WITH(dir, " RealTraffic re-connected", kStepTimeout);
    ASSERT_TRUE(waitReceived("Qs121=", before + 2, kStepTimeout));
    EXPECT_EQ(connections(), 2);
    EXPECT_EQ(receivedWith("Qs999=version"), 1);
    EXPECT_EQ(linkState(), "Test: link light 1 version RT stnd edition: 10.0.1");

    closeAndExpectExit();
    ASSERT_TRUE(waitReceived("exit", 1, kStepTimeout));
    EXPECT_EQ(received().back(), "exit");
}

TEST_F(TcpLinkGuiTest, ReplyOfAnotherProgramDoesNotEndTheSession) {
    startClient("garbage");
    startProgram();
    ASSERT_LOG_WITH(dir, "No RealTraffic version received?", kConnectTimeout);
    ASSERT_LOG_WITH(dir, "RealTraffic connected", kStepTimeout);
    ASSERT_TRUE(waitReceived("Qs121=", 2, kLoopTimeout));
    EXPECT_TRUE(logLinesWith(dir, "SYSTEM ERROR").empty());
    EXPECT_EQ(linkState(), "Test: link light 1 version ");
    closeAndExpectExit();
}

TEST_F(TcpLinkGuiTest, SilentClientCountsAsNoVersionAfterTenSeconds) {
    startClient("none");
    startProgram();
    ASSERT_TRUE(client->waitForJournal([](const nlohmann::json& e) { return e.value("text", "") == "Qs999=version"; },
                                       kConnectTimeout));
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_LOG_WITH(dir, "No RealTraffic version received?", kStepTimeout);
    EXPECT_GE(std::chrono::steady_clock::now() - asked, 9s);
    ASSERT_LOG_WITH(dir, "RealTraffic connected", kStepTimeout);
    ASSERT_TRUE(waitReceived("Qs121=", 1, kLoopTimeout));
    closeAndExpectExit();
}

TEST_F(TcpLinkGuiTest, WithAerowinxNoPortIsOpened) {
    startProgram(true);
    ASSERT_LOG_WITH(dir, "No traffic in this region?", kConnectTimeout);
    EXPECT_FALSE(test::acceptsOnLoopback(port));
    EXPECT_TRUE(logLinesWith(dir, "Waiting for RealTraffic").empty());
    closeAndExpectExit();
}

TEST_F(TcpLinkGuiTest, CloseClickWhileNoClientConnectsEndsWithinASecond) {
    startProgram();
    ASSERT_LOG_WITH(dir, "Waiting for RealTraffic to connect to |Corvane_P3D ...", kConnectTimeout);
    const auto clicked = std::chrono::steady_clock::now();
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_LOG_WITH(dir, "Exiting: USER CLOSED SIM", kStepTimeout);
    EXPECT_LT(std::chrono::steady_clock::now() - clicked, 1s);
    EXPECT_EQ(program->waitExit(kExitTimeout), std::optional<DWORD>(0));
}

}  // namespace
}  // namespace vorn
