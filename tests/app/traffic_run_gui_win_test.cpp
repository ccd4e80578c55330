// Traffic runs of the whole program against the simulator stand-in: the main
// loop's tick, a paused and resumed flight, the close click and a lost link.
#include <windows.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <regex>

#include "core/paths.h"
#include "support/files.h"
#include "support/program_win.h"
#include "support/sim_link_fixture.h"
#include "support/standin_win.h"
#include "support/window_driver_win.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::countLogLines;
using test::RunningProgram;

constexpr auto kStartTimeout = 20s;
// Start-up, the 2 s between the readers and up to 15 s without traffic.
constexpr auto kLoopStartTimeout = 60s;
constexpr auto kStepTimeout = 15s;
constexpr auto kExitTimeout = 10s;
// A paused loop serves a click within a second; generous for a loaded machine.
constexpr auto kPausedServeTimeout = 60s;
const std::string kLoopStarted = "No traffic in this region?";
constexpr uint16_t kRereadButton = 32838;  // "Re-read"

using test::logLinesWith;

// Waits until count lines of Log.txt contain the fragment.
bool waitForLogWith(const fs::path& dir, const std::string& fragment, size_t count,
                    std::chrono::milliseconds timeout) {
    return test::gf_waitUntil([&] { return logLinesWith(dir, fragment).size() >= count; }, timeout);
}
#define ASSERT_LOG_WITH(dir, fragment, count, timeout) \
    ASSERT_TRUE(waitForLogWith(dir, fragment, count, timeout)) << test::readFile((dir) / "Log.txt")

struct LoopState {
    int second = 0;
    bool simLight = false;
};

// Asks the hooked program for the loop's second count and the Sim light.
std::optional<LoopState> loopState(HWND window, const fs::path& dir) {
    const size_t before = logLinesWith(dir, "Test: second ").size();
    PostMessageW(window, test::kMsgTestLogLoopState, 0, 0);
    if (!waitForLogWith(dir, "Test: second ", before + 1, 5s)) return std::nullopt;
    static const std::regex pattern("Test: second (\\d+) sim light (\\d)");
    std::smatch match;
    const std::string line = logLinesWith(dir, "Test: second ").back();
    if (!std::regex_search(line, match, pattern)) return std::nullopt;
    return LoopState{std::stoi(match[1]), match[2] == "1"};
}

// A stand-in on its own TCP port, reached through SimConnect.cfg in the
// program's folder; the program's install path is that folder.
class TrafficRunGuiTest : public testing::Test {
protected:
    void SetUp() override {
        dir = test::programDir();
        standIn = std::make_unique<test::StandIn>(test::freshDir("traffic_run_standin"), "--pipe none --tcp4 0");
        ASSERT_TRUE(standIn->ready());
        test::writeSimConnectCfg(dir, standIn->tcp4Port());
        test::writeProgramSettings({{"SIM_INSTALL_PATH", gf_pathToUtf8(dir)}});
        program = std::make_unique<RunningProgram>(test::hookedProgramExe(), dir);
        window = program->waitWindow(L"Corvane_P3D", kStartTimeout);
        ASSERT_NE(window, nullptr);
    }
    int connections() const {
        int count = 0;
        for (const auto& e : standIn->journal()) count += e.value("event", "") == "connected" ? 1 : 0;
        return count;
    }

    fs::path dir;
    std::unique_ptr<test::StandIn> standIn;
    std::unique_ptr<RunningProgram> program;
    HWND window = nullptr;
};

// Asks for the loop state until it passes the test; the last state seen.
std::optional<LoopState> waitForLoopState(HWND window, const fs::path& dir,
                                          const std::function<bool(const LoopState&)>& test) {
    std::optional<LoopState> state;
    test::gf_waitUntil(
        [&] {
            state = loopState(window, dir);
            return state && test(*state);
        },
        kStepTimeout);
    return state;
}

TEST_F(TrafficRunGuiTest, LoopTicksPausesResumesAndEndsAtTheCloseClick) {
    ASSERT_LOG_WITH(dir, kLoopStarted, 1, kLoopStartTimeout);
    // The stand-in's user aircraft stands on the ground: the automatic range
    // is 10 nm from the first request for the aircraft in range on.
    std::vector<nlohmann::json> inRange;
    ASSERT_TRUE(test::gf_waitUntil(
        [&] { return !(inRange = standIn->journal("RequestDataOnSimObjectType")).empty(); }, kStepTimeout));
    EXPECT_EQ(inRange.front()["fields"]["radiusMeters"], 18520);

    const auto first = loopState(window, dir);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->simLight);
    const auto later = waitForLoopState(window, dir, [&](const LoopState& s) { return s.second >= first->second + 3; });
    ASSERT_TRUE(later);
    EXPECT_GE(later->second, first->second + 3);

    ASSERT_EQ(standIn->control("pause").rfind("ok", 0), 0u);
    ASSERT_LOG_WITH(dir, " Flight not running", 1, kStepTimeout);
    // The paused loop serves a Re-read click once in a hundred ticks: two
    // clicks served one after the other span at least a hundred paused
    // ticks, and the loop's second count must not move in them.
    test::WindowDriver driver(window);
    const auto rereadServed = [&] {
        driver.click(kRereadButton);  // disables the button until the loop has served it
        return test::waitUntil([&] { return driver.enabled(kRereadButton); }, kPausedServeTimeout);
    };
    const auto paused = loopState(window, dir);
    ASSERT_TRUE(rereadServed());
    ASSERT_TRUE(rereadServed());
    const auto stillPaused = loopState(window, dir);
    ASSERT_TRUE(paused && stillPaused);
    EXPECT_EQ(stillPaused->second, paused->second);
    ASSERT_EQ(standIn->control("resume").rfind("ok", 0), 0u);
    ASSERT_LOG_WITH(dir, " Flight resumed", 1, kStepTimeout);
    EXPECT_EQ(logLinesWith(dir, " Flight not running").size(), 1u);

    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_LOG_WITH(dir, "Exiting: USER CLOSED SIM", 1, kStepTimeout);
    EXPECT_EQ(program->waitExit(kExitTimeout), std::optional<DWORD>(0));
}

TEST_F(TrafficRunGuiTest, CloseClickWhileWaitingForTheFirstTrafficEndsTheRun) {
    // The user's title and model are asked for last before the readers start.
    ASSERT_TRUE(standIn->waitForJournal(
        [](const nlohmann::json& e) {
            return e.value("function", "") == "RequestDataOnSimObject" && e["fields"]["requestId"] == 107;
        },
        kLoopStartTimeout));
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_LOG_WITH(dir, "Exiting: USER CLOSED SIM", 1, kStepTimeout);
    EXPECT_EQ(program->waitExit(kExitTimeout), std::optional<DWORD>(0));
    EXPECT_EQ(countLogLines(dir, kLoopStarted), 0);
}

// The simulator quits with the link still up: no request can fail first, so
// the run ends as for a closed simulator.
TEST_F(TrafficRunGuiTest, ASimulatorThatQuitsEndsTheRun) {
    ASSERT_LOG_WITH(dir, kLoopStarted, 1, kLoopStartTimeout);
    ASSERT_EQ(standIn->control("quit").rfind("ok", 0), 0u);
    ASSERT_LOG_WITH(dir, "Exiting: SIM WAS CLOSED", 1, kStepTimeout);
    EXPECT_EQ(logLinesWith(dir, "Exiting: SIMCONNECT ERROR").size(), 0u);
    EXPECT_EQ(logLinesWith(dir, "Flight Simulator no longer connected").size(), 1u);
    EXPECT_EQ(program->waitExit(kExitTimeout), std::optional<DWORD>(0));
}

}  // namespace
}  // namespace vorn
