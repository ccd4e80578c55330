// A paused simulator ("Sim" 0) holds live traffic back: while the flight does
// not run the program queues no report and creates no aircraft, though its
// paused loop goes on telling RealTraffic the user's position; once the
// simulation runs again the aircraft are created.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/live_traffic_program_win.h"
#include "support/sim_link_fixture.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;

constexpr auto kStartTimeout = 60s;
constexpr auto kStepTimeout = 20s;
// The paused loop sends the user's position about once a second. This many
// lines span longer than the 30 s a report waits before its aircraft is
// created, with the traffic playing all the while.
constexpr size_t kPausedPositionLines = 45;
constexpr auto kPausedTimeout = 180s;
// 30 s until a resumed report is played, one creation every half second.
constexpr auto kCreationTimeout = 120s;

const std::set<std::string> kCallsigns{"KLM57", "DLH4AB", "EZY21"};

class SimPauseGuiTest : public test::LiveTrafficProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(start(test::endToEndTraffic()));
    }
    size_t positionLines() const { return realTraffic->journal("Qs121=").size(); }
    // The stand-in's time of the control command.
    double commandTime(const std::string& verb) const {
        for (const auto& e : sim->journal("\"" + verb + "\""))
            if (e.value("action", "") == verb) return e.value("t", 0.0);
        return -1;
    }
};

TEST_F(SimPauseGuiTest, APausedFlightCreatesNoAircraftUntilItResumes) {
    // The run has waited for the running simulator and RealTraffic's handshake;
    // the readers and the main loop start after this.
    ASSERT_TRUE(test::waitForLogWith(dir, "RealTraffic connected", kStartTimeout)) << log();
    ASSERT_EQ(sim->control("pause"), "ok");
    ASSERT_TRUE(test::waitForLogWith(dir, " Flight not running", kStepTimeout)) << log();

    const size_t linesAtPause = positionLines();
    ASSERT_TRUE(test::gf_waitUntil([&] { return positionLines() >= linesAtPause + kPausedPositionLines; },
                                   kPausedTimeout))
        << log();
    EXPECT_TRUE(simEvents("created").empty());
    EXPECT_TRUE(sim->journal("AICreateNonATCAircraft").empty());

    ASSERT_EQ(sim->control("resume"), "ok");
    ASSERT_TRUE(test::waitForLogWith(dir, " Flight resumed", kStepTimeout)) << log();
    ASSERT_EQ(waitForCreated(kCallsigns, kCreationTimeout).size(), kCallsigns.size()) << log();
    const double resumedAt = commandTime("resume");
    ASSERT_GT(resumedAt, 0);
    for (const auto& e : simEvents("created")) EXPECT_GT(e.value("t", 0.0), resumedAt) << e.dump();
    EXPECT_EQ(test::logLinesWith(dir, " Flight not running").size(), 1u);

    ASSERT_NO_FATAL_FAILURE(closeProgram());
    EXPECT_TRUE(objectsLeft().empty());
}

}  // namespace
}  // namespace vorn
