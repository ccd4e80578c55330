// The liveries of static parked aircraft placed in the harness: the stand's
// cargo flag chooses them, and a title the simulator refused is not asked for
// again.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "aircraft/matching_bookkeeping.h"
#include "support/livery_records.h"
#include "support/traffic_harness.h"
#include "traffic/live_aircraft.h"
#include "airports/park_stands.h"
#include "traffic/static_parking.h"

namespace vorn {
namespace {

using test::TrafficHarness;

const LatLon kCentre{47.0, 8.0};
constexpr uint32_t kTickLimit = 2000;

StaticCandidate lf_candidate(uint32_t standId, const std::string& callsign) {
    StaticCandidate c;
    c.standId = standId;
    c.airline = "DLH";
    c.type = "A320";
    c.callsign1 = callsign;
    c.halfHoursParked = 3;
    c.selector = true;
    return c;
}

bool lf_staticOnStand(uint32_t standId) {
    return std::any_of(liveTraffic.staticAircraft.begin(), liveTraffic.staticAircraft.end(),
                       [standId](const StaticAc& ac) { return ac.standId == standId; });
}

// Runs ticks until the condition holds; false when the limit came first.
template <typename Condition>
bool lf_runUntil(TrafficHarness& h, Condition condition) {
    for (uint32_t i = 0; i < kTickLimit && !condition(); ++i) h.run(1);
    return condition();
}

TEST(StaticParking, TheStandGivesTheLiveryAndARefusedTitleIsNotAskedForAgain) {
    TrafficHarness h(kCentre);
    h.park = std::make_unique<test::FakeParkAirport>(kCentre, 0.0);
    test::buildLiveryTables({{"DLH", "A320", "DLH A320 freighter", "", 0, true},
                             {"DLH", "A320", "DLH A320 livery", "", 0, false}});
    (*h.park->stands())[0].cargo = true;
    h.sim.refusedTitles = {"DLH A320 livery"};
    auto& candidates = h.park->candidates();

    candidates = {lf_candidate(1, "CARGO1")};
    ASSERT_TRUE(lf_runUntil(h, [&] { return h.sim.objects.size() == 1; }));
    EXPECT_EQ(h.sim.creations[0].callsign, "CARGO1*");
    EXPECT_EQ(h.sim.creations[0].containerTitle, "DLH A320 freighter");

    candidates = {lf_candidate(3, "PAX3")};
    ASSERT_TRUE(lf_runUntil(h, [] { return !uncreatableTitles.empty(); }));
    ASSERT_EQ(h.sim.creations.size(), 2u);
    EXPECT_EQ(h.sim.creations[1].containerTitle, "DLH A320 livery");
    EXPECT_TRUE(lf_runUntil(h, [] { return !lf_staticOnStand(3); }));

    // The next passenger stand finds only the refused title: no aircraft.
    candidates = {lf_candidate(5, "PAX5")};
    ASSERT_TRUE(lf_runUntil(h, [&] { return candidates.empty(); }));
    EXPECT_FALSE(lf_staticOnStand(5));
    EXPECT_TRUE(liveTraffic.pendingStaticCreations.empty());
    EXPECT_EQ(h.sim.creations.size(), 2u);
    EXPECT_EQ(uncreatableTitles, std::vector<std::string>{"DLH A320 livery"});
    EXPECT_TRUE(lf_staticOnStand(1));
    EXPECT_TRUE(h.violations.empty()) << h.violations.front();
    gf_flushStaticAircraft();
}

}  // namespace
}  // namespace vorn
