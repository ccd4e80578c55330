// RealTraffic's link drops while its traffic is mirrored: every aircraft
// leaves the simulator while the program waits for RealTraffic, and its
// traffic comes back when it connects again.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/files.h"
#include "support/live_traffic_program_win.h"
#include "support/sim_link_fixture.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;

// The program finds the client gone on one of its next position reports
// (once a second) and releases one removal every 100 ms.
constexpr auto kLostLinkRemovalTimeout = 20s;
constexpr size_t kLostLinkFlights = 14;

class LostLinkGuiTest : public test::LiveTrafficProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(start({test::sourcePath("tests/aircraft/fixtures/live_matching/LiveriesScanned.xml"),
                                       {test::sourcePath("tests/traffic/fixtures/lost_link/traffic.traj")}}));
    }
};

TEST_F(LostLinkGuiTest, EveryAircraftLeavesWhileRealTrafficIsGoneAndComesBackWithIt) {
    std::set<std::string> callsigns;
    // As in the fixture: the airlines in turn, numbers from 300.
    const char* const airlines[] = {"KLM", "DLH", "EZY", "SWR"};
    for (size_t i = 0; i < kLostLinkFlights; ++i) callsigns.insert(airlines[i % 4] + std::to_string(300 + i));
    const auto ids = waitForCreated(callsigns, test::kLiveCreationTimeout);
    ASSERT_EQ(ids.size(), kLostLinkFlights) << log();

    ASSERT_EQ(realTraffic->control("drop"), "ok");
    ASSERT_TRUE(test::gf_waitUntil([&] { return objectsLeft().empty(); }, kLostLinkRemovalTimeout)) << log();
    for (const auto& [callsign, id] : ids) EXPECT_TRUE(removed().count(id)) << callsign;
    ASSERT_TRUE(test::waitForLogWith(dir, "RealTraffic gone? Wait for RealTraffic to re-connect", test::kLiveStepTimeout));

    // RealTraffic connects again: its traffic comes back.
    const size_t before = createdCount();
    ASSERT_EQ(realTraffic->control("connect"), "ok");
    ASSERT_TRUE(test::waitForLogWith(dir, "RealTraffic re-connected", test::kLiveStepTimeout)) << log();
    ASSERT_TRUE(test::gf_waitUntil([&] { return createdCount() >= before + kLostLinkFlights; }, test::kLiveCreationTimeout))
        << log();

    ASSERT_NO_FATAL_FAILURE(closeProgram());
    EXPECT_TRUE(objectsLeft().empty());
}

}  // namespace
}  // namespace vorn
