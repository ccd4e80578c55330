// Recorded real flights through the whole program: RealTraffic's stand-in
// plays the team's ADS-B recordings (the shared replay fixtures) around the
// simulator stand-in's user aircraft; each flight is created under its
// callsign with its livery, moved along its track, and
// removed once its reports end, and the close leaves nothing behind. Reports
// on the ground count only near a park airport, so the airborne parts are
// played: the end of an arrival at Minneapolis and the start of a departure
// from Zurich.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/files.h"
#include "support/live_traffic_program_win.h"
#include "support/sim_link_fixture.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;

// Start-up, RealTraffic's handshake, 30 s until a report is played.
constexpr auto kCreationTimeout = 180s;
// The last report, 30 s of delay and the made-up points after it.
constexpr auto kRemovalTimeout = 300s;
constexpr double kMinneapolisRunwayFeet = 250;

struct Replay {
    const char* script;
    std::string start;     // the seconds of the recording skipped
    std::string userAt;    // where the user aircraft stands (LAT,LON,ALT)
    const char* callsign;
    const char* title;     // its livery (by its airline and type)
};

class ReplayTrafficGuiTest : public test::LiveTrafficProgramTest {
protected:
    // Plays the recording, and once its aircraft is removed closes the
    // program; the altitudes the simulator received for it.
    std::vector<double> play(const Replay& replay) {
        test::LiveTrafficSetup setup{test::sourcePath("tests/traffic/fixtures/replay/LiveriesScanned.xml"),
                                     {test::sharedPath(std::string("fixtures/replay/") + replay.script)}};
        setup.realTrafficOptions = "--start " + replay.start;
        setup.simOptions = "--user " + replay.userAt;
        start(setup);
        if (HasFatalFailure()) return {};
        const auto objects = waitForCreated({replay.callsign}, kCreationTimeout);
        EXPECT_EQ(objects.size(), 1u) << log();
        if (objects.empty()) return {};
        const test::SimObject object = objects.begin()->second;
        EXPECT_EQ(created().at(replay.callsign).value("title", ""), replay.title);
        EXPECT_TRUE(test::gf_waitUntil([&] { return removed().count(object) == 1; }, kRemovalTimeout)) << log();
        // A flight plan needs both airports; each recording names only one.
        EXPECT_EQ(withFlightPlan().count(object), 0u);
        // Removed by the program, not with its link.
        for (const auto& e : simEvents("removed")) EXPECT_FALSE(e.contains("reason")) << e.dump();
        closeProgram();
        EXPECT_TRUE(objectsLeft().empty());
        return altitudes(object);
    }
};

TEST_F(ReplayTrafficGuiTest, TheArrivalAtMinneapolisDescendsToItsRunway) {
    // The last 100 s of the approach to runway 12 from 1,500 ft and the
    // roll-out; the user aircraft stands at the airport (elevation 841 ft).
    const auto heights = play({"kmsp_arr_dal1812.script", "530", "44.882,-93.2218,841", "DAL1812",
                                "Boeing 737-900 Delta"});
    ASSERT_GT(heights.size(), 100u);
    EXPECT_LT(heights.back(), heights.front() - 600);
    // The runway's height as recorded: the field's pressure altitude at QNH 1035.
    EXPECT_NEAR(heights.back(), kMinneapolisRunwayFeet, 50);
}

TEST_F(ReplayTrafficGuiTest, TheDepartureFromZurichClimbsAway) {
    // The take-off roll's end and the first climb from runway 28; the user
    // aircraft stands at the airport (the stand-in's default place).
    const auto heights = play({"lszh_dep_aee5zh.script", "680", "47.4582,8.5555,1416", "AEE5ZH",
                                "Airbus A320 Aegean"});
    ASSERT_GT(heights.size(), 100u);
    EXPECT_GT(heights.back(), heights.front() + 500);
}

}  // namespace
}  // namespace vorn
