// Live traffic through the whole program: RealTraffic's stand-in plays an
// overflight, an arrival and a departure around the simulator stand-in's user
// aircraft; the simulator's journal shows each aircraft created under its
// callsign with a livery title and a flight plan, moved along its track, and
// removed after it leaves the range; closing the program leaves no object of
// ours in the simulator.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "support/files.h"
#include "support/live_traffic_program_win.h"
#include "support/sim_link_fixture.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;

// The longest flight leaves the 10 nm range about four minutes after it starts.
constexpr auto kRemovalTimeout = 360s;

const std::string kOverflight = "KLM57", kArrival = "DLH4AB", kDeparture = "EZY21";
const std::map<std::string, std::string> kTitles{{kOverflight, "Boeing 737-800 KLM"},
                                                 {kArrival, "Airbus A320 Lufthansa"},
                                                 {kDeparture, "Airbus A320 easyJet"}};

class LiveTrafficGuiTest : public test::LiveTrafficProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(start(test::endToEndTraffic()));
    }
};

TEST_F(LiveTrafficGuiTest, AircraftAreCreatedMovedAlongTheirTracksAndRemovedAfterLeavingRange) {
    std::set<std::string> callsigns;
    for (const auto& [callsign, title] : kTitles) callsigns.insert(callsign);
    const auto ids = waitForCreated(callsigns, test::kLiveCreationTimeout);
    ASSERT_EQ(ids.size(), kTitles.size()) << log();
    const auto objects = created();
    for (const auto& [callsign, title] : kTitles) EXPECT_EQ(objects.at(callsign).value("title", ""), title) << callsign;
    // Each one has its flight plan.
    ASSERT_TRUE(test::gf_waitUntil(
        [&] {
            const auto planned = withFlightPlan();
            for (const auto& [callsign, id] : ids)
                if (!planned.count(id)) return false;
            return true;
        },
        test::kLiveStepTimeout));

    // All leave the range and are removed.
    ASSERT_TRUE(test::gf_waitUntil(
        [&] {
            const auto gone = removed();
            for (const auto& [callsign, id] : ids)
                if (!gone.count(id)) return false;
            return true;
        },
        kRemovalTimeout))
        << log();
    // Moved in many frames; the arrival went down, the departure up, the
    // overflight stayed at its level.
    for (const auto& [callsign, id] : ids) EXPECT_GT(altitudes(id).size(), 100u) << callsign;
    const auto arrival = altitudes(ids.at(kArrival)), departure = altitudes(ids.at(kDeparture)),
               overflight = altitudes(ids.at(kOverflight));
    ASSERT_FALSE(arrival.empty() || departure.empty() || overflight.empty());
    EXPECT_LT(arrival.back(), arrival.front() - 1000);
    EXPECT_GT(departure.back(), departure.front() + 1000);
    EXPECT_NEAR(overflight.back(), 20000, 200);

    // Closing the program leaves no object of ours in the simulator.
    ASSERT_NO_FATAL_FAILURE(closeProgram());
    EXPECT_TRUE(objectsLeft().empty());
}

}  // namespace
}  // namespace vorn
