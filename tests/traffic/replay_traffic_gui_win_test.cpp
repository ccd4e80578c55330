// Recorded real flights through the whole program: RealTraffic's stand-in
// plays the team's ADS-B recordings (the shared replay fixtures) around the
// simulator stand-in's user aircraft; each flight is created under its
// callsign with its livery, moved along its track, and removed once its
// reports end, and the close leaves nothing behind. No park airport is set:
// reports on the ground are not mirrored, so an arrival at Minneapolis
// descends with its reports onto the stand-in's flat ground at the field,
// rolls out and leaves, and a departure from Zurich is played from its climb.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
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
constexpr double kMinneapolisFeet = 841;
// Before touchdown the height never goes up by more than this from its lowest (ft).
constexpr double kClimbOnDescentFt = 50;
// After touchdown it stays this close to the field (ft).
constexpr double kAboveFieldAfterTouchdownFt = 100;
// The first report played is 1,500 ft above the field (corrected for the QNH);
// the aircraft is created while it is still well above it.
constexpr double kCreatedAboveFieldFt = 300;
// From the touchdown to the removal, at most (s): the roll-out and the pace of
// the program's removals, the simulator's frames and the journal.
constexpr double kTouchdownToRemovalSeconds = 60;

// Where the simulator placed an object: the journal's time (s), height and ground flag.
struct Placed {
    double t, altitude;
    bool onGround;
};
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
    // program; where the simulator placed it, and the time of its removal.
    std::vector<Placed> play(const Replay& replay, double* removedAt = nullptr) {
        test::LiveTrafficSetup setup{test::sourcePath("tests/traffic/fixtures/replay/LiveriesScanned.xml"),
                                     {test::sharedPath(std::string("fixtures/replay/") + replay.script)}};
        setup.realTrafficOptions = "--start " + replay.start;
        setup.simOptions = "--flat-ground --user " + replay.userAt;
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
        for (const auto& e : simEvents("removed")) {
            EXPECT_FALSE(e.contains("reason")) << e.dump();
            if (removedAt && test::simObjectOf(e) == object) *removedAt = e.value("t", 0.0);
        }
        closeProgram();
        EXPECT_TRUE(objectsLeft().empty());
        std::vector<Placed> placed;
        for (const auto& e : simEvents("moved"))
            if (test::simObjectOf(e) == object)
                placed.push_back({e.value("t", 0.0), e.value("altitude", 0.0), e.value("onGround", false)});
        return placed;
    }
};

TEST_F(ReplayTrafficGuiTest, TheArrivalAtMinneapolisDescendsLandsRollsOutAndLeaves) {
    // The last 100 s of the approach to runway 12 from 1,500 ft (pressure
    // altitude at QNH 1035) and the roll-out; the user aircraft stands at the
    // airport (elevation 841 ft) and no park airport is set.
    double removedAt = 0;
    const auto placed = play({"kmsp_arr_dal1812.script", "530", "44.8820,-93.2218,841", "DAL1812",
                              "Boeing 737-900 Delta"},
                             &removedAt);
    ASSERT_GT(placed.size(), 100u);
    const auto touchdown = std::find_if(placed.begin(), placed.end(), [](const Placed& p) { return p.onGround; });
    ASSERT_NE(touchdown, placed.end()) << "never on the ground";
    ASSERT_NE(touchdown, placed.begin());
    // Created in the air, and down to the field with its reports, never
    // climbing on the way.
    EXPECT_GT(placed.front().altitude, kMinneapolisFeet + kCreatedAboveFieldFt);
    EXPECT_NEAR(touchdown->altitude, kMinneapolisFeet, kAboveFieldAfterTouchdownFt);
    double lowest = placed.front().altitude;
    for (auto p = placed.begin(); p != touchdown; ++p) {
        lowest = std::min(lowest, p->altitude);
        EXPECT_LE(p->altitude - lowest, kClimbOnDescentFt) << "at " << p->t << " s";
    }
    // On the ground at the field, and removed soon after the roll-out.
    for (auto p = touchdown; p != placed.end(); ++p)
        EXPECT_LE(p->altitude, kMinneapolisFeet + kAboveFieldAfterTouchdownFt) << "at " << p->t << " s";
    EXPECT_NEAR(placed.back().altitude, kMinneapolisFeet, 20);
    EXPECT_LE(removedAt - touchdown->t, kTouchdownToRemovalSeconds);
}

TEST_F(ReplayTrafficGuiTest, TheDepartureFromZurichClimbsAway) {
    // The take-off roll's end and the first climb from runway 28; the user
    // aircraft stands at the airport (the stand-in's default place).
    const auto placed = play({"lszh_dep_aee5zh.script", "680", "47.4582,8.5555,1416", "AEE5ZH",
                              "Airbus A320 Aegean"});
    ASSERT_GT(placed.size(), 100u);
    EXPECT_GT(placed.back().altitude, placed.front().altitude + 500);
}

}  // namespace
}  // namespace vorn
