// A download server that accepts connections and never answers, with the
// user aircraft on the ground at Zurich, which has no local park file: the
// program asks the server for the stock park file, which fails after the
// connection limit (3 s), and asks again after 60 s. Meanwhile the main loop
// keeps its pace: the loop timing log shows no wake anywhere near that long,
// and the log shows each failure with the wait before the next request.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "core/loop_timing.h"
#include "support/live_traffic_program_win.h"
#include "support/loopback_win.h"
#include "support/sim_link_fixture.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;

// Seconds between two lines of the loop timing log.
constexpr const char* kTimingPeriod = "10";
// Start-up, the first request (3 s), the 60 s wait, the next check (every
// 16 s) and the second request.
constexpr auto kRetryTimeout = 180s;
// One more line of the loop timing log after the second failure.
constexpr auto kTimingLineTimeout = 30s;
// A blocking request holds a wake at least the connection limit (3000 ms);
// a wake of a loaded machine stays far below this.
constexpr double kLongestWakeMs = 1500;

class ServerOutageGuiTest : public test::LiveTrafficProgramTest {
protected:
    void SetUp() override {
        LiveTrafficProgramTest::SetUp();
        ASSERT_NE(server.port(), 0);
        const std::string base = "https://127.0.0.1:" + std::to_string(server.port()) + "/downloads/";
        SetEnvironmentVariableA(test::kDownloadBaseVariable, base.c_str());
        SetEnvironmentVariableA(kLoopTimingVariable, kTimingPeriod);
    }
    void TearDown() override {
        LiveTrafficProgramTest::TearDown();
        SetEnvironmentVariableA(test::kDownloadBaseVariable, nullptr);
        SetEnvironmentVariableA(kLoopTimingVariable, nullptr);
    }

    // The longest wake of each loop timing line (ms).
    std::vector<double> longestWakes() const {
        static const std::regex longest("longest wake ([0-9.]+) ms");
        std::vector<double> wakes;
        for (const std::string& line : test::logLinesWith(dir, "Loop timing")) {
            std::smatch m;
            if (std::regex_search(line, m, longest)) wakes.push_back(std::stod(m[1].str()));
        }
        return wakes;
    }

    test::SilentServer server;
};

TEST_F(ServerOutageGuiTest, ASilentDownloadServerNeverHoldsTheMainLoop) {
    ASSERT_NO_FATAL_FAILURE(start(test::endToEndTraffic()));
    const std::string stock = "P3D/archive/stock/LSZH.xml' again in ";
    ASSERT_TRUE(test::waitForLogWith(dir, stock + "120 s", kRetryTimeout)) << log();
    const size_t timingLines = longestWakes().size();
    ASSERT_TRUE(test::gf_waitUntil([&] { return longestWakes().size() > timingLines; }, kTimingLineTimeout))
        << log();

    for (const std::string& line : test::logLinesWith(dir, "Loop timing")) std::printf("%s\n", line.c_str());
    for (const std::string& line : test::logLinesWith(dir, "again in ")) std::printf("%s\n", line.c_str());
    const std::vector<double> wakes = longestWakes();
    const double longest = *std::max_element(wakes.begin(), wakes.end());
    std::printf("%zu loop timing lines, longest wake %.1f ms; %d connections to the silent server\n",
                wakes.size(), longest, server.accepted());
    EXPECT_LT(longest, kLongestWakeMs);
    EXPECT_EQ(test::logLinesWith(dir, stock + "60 s").size(), 1u);
    closeProgram();
}

}  // namespace
}  // namespace vorn
