// Whole ground lives in the life-cycle harness, checked after every tick:
// an arrival to its stand, a departure with push back, a pull-out, an
// aircraft born taxiing, two arrivals for one stand, taxiing aircraft whose
// reports stop, and a livery respawn. The harness checks the objects and the
// stands after every tick; at the end nothing is left.
#include <numbers>
#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "aircraft/matching_bookkeeping.h"
#include "airports/park_stands.h"
#include "core/geometry.h"
#include "core/settings.h"
#include "simlink/sim_ids.h"
#include "support/traffic_harness.h"
#include "traffic/conflicts.h"
#include "traffic/ground_movement.h"
#include "traffic/live_aircraft.h"
#include "traffic/live_traffic.h"
#include "traffic/livery_respawn.h"
#include "traffic/steady_time.h"
#include "trajectory.h"

namespace vorn {
namespace {

using test::TrafficHarness;

// The phases each aircraft went through, and a few facts seen on the way.
struct GroundWatch {
    std::map<uint32_t, std::vector<LiveAcPhase>> phases;
    std::map<uint32_t, uint32_t> removedAt;
    // Pushing back: the largest angle between the way moved and the tail's direction.
    double worstPushDeg = 0;
    std::map<uint32_t, std::pair<double, double>> last;

    void tick(uint32_t now) {
        for (const LiveAc& ac : liveTraffic.liveAircraft) {
            auto& seen = phases[ac.id];
            if (seen.empty() || seen.back() != ac.phase) seen.push_back(ac.phase);
            if (ac.status == LiveAcStatus::removingfromsim) removedAt.emplace(ac.id, now);
            const auto before = last.find(ac.id);
            if (ac.phase == LiveAcPhase::pushing_back && before != last.end() && !gf_hasCurve(ac)) {
                const LatLon from{before->second.first, before->second.second};
                if (gf_distanceNm(from, {ac.lat, ac.lon}) * kMetersPerNauticalMile > 0.005) {
                    const double moved = gf_initialBearing(from, {ac.lat, ac.lon});
                    worstPushDeg = std::max(worstPushDeg, gf_angleBetweenDeg(moved, ac.heading + std::numbers::pi));
                }
            }
            last[ac.id] = {ac.lat, ac.lon};
        }
    }
    // The phases in order, ending with these.
    bool endsWith(uint32_t id, std::vector<LiveAcPhase> tail) const {
        const auto it = phases.find(id);
        if (it == phases.end() || it->second.size() < tail.size()) return false;
        return std::equal(tail.rbegin(), tail.rend(), it->second.rbegin());
    }
    bool went(uint32_t id, std::vector<LiveAcPhase> order) const {
        const auto it = phases.find(id);
        if (it == phases.end()) return false;
        return std::search(it->second.begin(), it->second.end(), order.begin(), order.end()) != it->second.end();
    }
};

// Each scenario runs with the fake park airport and with the airports side's
// own, loaded from a park file of the same stands.
class GroundScenario : public ::testing::TestWithParam<test::ParkKind> {
protected:
    // A park airport whose first stand lies at the given position.
    void parkAt(LatLon firstStand, double elevationFt) {
        h = std::make_unique<TrafficHarness>(firstStand, 20.0);
        h->park = test::gf_makeParkAirport(GetParam(), firstStand, elevationFt);
        h->sim.parkElevationFt = elevationFt;
        // The user flies far away: no stand is the user's.
        h->sim.user.latitude = firstStand.lat - 0.05;
        MAX_HOLDING_MINUTES.value.store(1);
        h->afterTick = [this] { watch.tick(h->tick()); };
    }
    void TearDown() override {
        MAX_HOLDING_MINUTES.value.store(MAX_HOLDING_MINUTES.defaultValue);
        STRAIGHT_PBS_ONLY.value.store(false);
        gf_setSteadyClock(nullptr);
        if (h) {
            EXPECT_TRUE(h->violations.empty()) << h->violations.front();
        }
    }
    void feed(const std::string& text) {
        std::istringstream in(text);
        for (const auto& e : rtstandin::generateTraffic(rtstandin::readTrajectories(in, "scenario"), 1.7e9))
            if (!e.isQnh()) h->addTraffic(e.offset, e.datagram);
    }
    template <typename Condition>
    bool runUntil(Condition done, uint32_t limitTicks) {
        for (uint32_t i = 0; i < limitTicks; ++i) {
            if (done()) return true;
            h->run(1);
        }
        return done();
    }
    // The client events sent to an object, with their ticks.
    std::vector<std::pair<uint32_t, ClientEventRequest>> eventsOf(uint32_t objectId) const {
        std::vector<std::pair<uint32_t, ClientEventRequest>> out;
        for (size_t i = 0; i < h->sim.clientEvents.size(); ++i)
            if (h->sim.clientEvents[i].objectId == objectId) out.emplace_back(h->sim.clientEventTicks[i], h->sim.clientEvents[i]);
        return out;
    }
    // Runs out the traffic; then everything left goes with a lost link, and nothing may remain.
    void endClean() {
        while (h->trafficLeft()) h->run(100);
        gf_removeLiveAircraftForLostLink();
        EXPECT_TRUE(h->runUntilEmpty(20000));
        EXPECT_TRUE(h->sim.objects.empty());
        for (const ParkStand& s : *gf_parkStands()) EXPECT_FALSE(s.occupied) << s.name;
    }

    std::unique_ptr<TrafficHarness> h;
    GroundWatch watch;
};

INSTANTIATE_TEST_SUITE_P(ParkAirports, GroundScenario, ::testing::Values(test::ParkKind::fake, test::ParkKind::airports),
                         test::gf_parkKindName);

LiveAc* lf_find(uint32_t id) { return gf_findLiveAc(id); }

// An A320 landing to the east, leaving the runway, taxiing north and then
// east into the first stand, where its reports stop (after a minute there).
const LatLon kStand1{47.0, 8.0};
std::string lf_arrivalToStand1(uint32_t id, const std::string& callsign, double start = 0, int holdSeconds = 60) {
    return fmt::format(
        "flight {} {} A320 D-AI{:03} LSZH EDDF start={}\n"
        "at 46.9900 7.8600 2500 170 air\n"
        "at 46.9900 7.9400 600 140 air\n"
        "at 46.9900 7.9700 0 130 ground\n"
        "at 46.9900 7.9900 0 30 ground\n"
        "at 46.9940 7.9930 0 15 ground\n"
        "at 47.0000 7.9940 0 12 ground\n"
        "at 47.0000 7.9995 0 4 ground\n"
        "at 47.0000 7.99997 0 0 ground{}\n",
        id, callsign, id % 1000, start, holdSeconds > 0 ? fmt::format(" hold={}", holdSeconds) : "");
}

TEST_P(GroundScenario, AnArrivalTaxisIntoItsStandParksAndStaysUntilTheParkedTimeRule) {
    parkAt(kStand1, 0.0);
    static int64_t clockNow = 0;
    clockNow = 1'000'000'000;
    gf_setSteadyClock([] { return clockNow; });
    // Its reports stop where it stops: nothing keeps it parked (a report
    // while parked would, see the noticed points).
    feed(lf_arrivalToStand1(700001, "DLH7A", 0, 0));
    ASSERT_TRUE(runUntil([] { return lf_find(700001) && lf_find(700001)->phase == LiveAcPhase::parked; }, 60000));
    const LiveAc& ac = *lf_find(700001);
    const ParkStand& stand = *gf_standById(1);
    EXPECT_EQ(ac.standId, 1u);
    EXPECT_TRUE(watch.went(700001, {LiveAcPhase::flying}));
    EXPECT_TRUE(watch.endsWith(700001, {LiveAcPhase::taxi, LiveAcPhase::parking, LiveAcPhase::parked}));
    EXPECT_LE(gf_distanceNm({ac.lat, ac.lon}, stand.position) * kMetersPerNauticalMile, 2.0);
    EXPECT_LE(gf_angleBetweenDeg(ac.heading, stand.headingRad), 2.0);
    EXPECT_TRUE(stand.occupied);
    // The parked configuration.
    h->run(2);
    const uint32_t object = ac.objectId;
    const uint32_t parkedAt = h->tick() - 2;
    std::map<uint32_t, uint32_t> parked;  // event -> value, from the arrival on
    for (const auto& [t, e] : eventsOf(object))
        if (t + 2 >= parkedAt) parked[e.eventId] = e.value;
    EXPECT_EQ(parked.count(kClientEngineAutoShutdown), 1u);
    EXPECT_EQ(parked[kClientFlapsSet], 0u);
    EXPECT_EQ(parked[kClientBeaconLightsSet], 0u);
    EXPECT_EQ(parked[kClientLogoLightsSet], 1u);
    EXPECT_EQ(lf_find(700001)->throttleIndex, 0u);
    // The stand was learned once.
    ASSERT_EQ(stand.options.size(), 1u);
    EXPECT_EQ(stand.options[0].key, "D-AI001");
    EXPECT_EQ(stand.options[0].kind, kRealOption);
    // The reports stop: it stays parked.
    while (h->trafficLeft()) h->run(100);
    h->run(20000);
    ASSERT_NE(lf_find(700001), nullptr);
    EXPECT_EQ(lf_find(700001)->phase, LiveAcPhase::parked);
    EXPECT_EQ(lf_find(700001)->status, LiveAcStatus::active);
    EXPECT_TRUE(stand.occupied);  // the made-up parked point keeps the stand
    EXPECT_EQ(stand.options.size(), 1u);
    // 89 minutes later it is still there; after 91 the parked-time rule removes it.
    clockNow += 89 * kSteadyUnitsPerMinute;
    gf_removeLongParkedLive();
    EXPECT_EQ(lf_find(700001)->status, LiveAcStatus::active);
    clockNow += 2 * kSteadyUnitsPerMinute;
    gf_removeLongParkedLive();
    EXPECT_EQ(lf_find(700001)->status, LiveAcStatus::removingfromsim);
    EXPECT_FALSE(stand.occupied);
    endClean();
}

// A B738 parked on the first stand (facing east) leaves to the south-west:
// push back, engines, taxi out, take-off to the west.
std::string lf_departureFromStand1(bool aheadFirst) {
    std::string text =
        "flight 700101 SWR12A B738 HB-JXA LSZH EGLL\n"
        "at 47.0000 8.0000 0 0 ground hold=60\n";
    text += aheadFirst ? "at 47.0000 8.0008 0 3 ground\n"
                         "at 47.0000 8.0030 0 12 ground\n"
                         "at 47.0040 8.0060 0 15 ground\n"
                       : "at 46.9995 7.9990 0 3 ground\n"
                         "at 46.9960 7.9960 0 15 ground\n"
                         "at 46.9920 7.9990 0 15 ground\n";
    text +=
        "at 46.9900 8.0050 0 15 ground\n"
        "at 46.9900 8.0060 0 0 ground hold=20\n"
        "at 46.9902 7.9700 0 150 ground\n"
        "at 46.9905 7.9450 1500 170 air\n"
        "at 46.9950 7.8000 6000 250 air\n";
    return text;
}

// A stand key belongs to the stand vector it came from: the park airport
// unloaded and another loaded while an arrival drives to its stand leaves the
// new airport's stands and options as they were.
TEST_P(GroundScenario, AnotherAirportLoadedWhileAnArrivalDrivesToItsStandKeepsItsStandsAsTheyWere) {
    parkAt(kStand1, 0.0);
    feed(lf_arrivalToStand1(700001, "DLH7A", 0, 0));
    ASSERT_TRUE(runUntil(
        [] {
            const LiveAc* ac = lf_find(700001);
            return ac && ac->standId != 0 && ac->phase == LiveAcPhase::parking;
        },
        60000));
    // The other airport has stands of the same keys in the same places: a key
    // kept from the first would book one of them and record an option there.
    h->park.reset();
    h->park = test::gf_makeParkAirport(GetParam(), kStand1, 0.0);
    for (ParkStand& s : *h->park->stands()) s.options = {test::optionOf("D-ABCD", 1, {10}, s.id)};
    const std::vector<ParkStand> before = *h->park->stands();
    runUntil([] { return !lf_find(700001) || lf_find(700001)->phase == LiveAcPhase::parked; }, 20000);
    endClean();
    const std::vector<ParkStand>& after = *h->park->stands();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(after[i].name);
        ASSERT_EQ(after[i].options.size(), 1u);
        EXPECT_EQ(after[i].options[0].key, "D-ABCD");
        EXPECT_EQ(after[i].options[0].slots, before[i].options[0].slots);
        EXPECT_TRUE(after[i].optionByAircraft.empty());
        EXPECT_EQ(after[i].radiusNm, before[i].radiusNm);
    }
}

TEST_P(GroundScenario, ADepartureFromAStandPushesBackTurnsToTheReportsSideStartsItsEnginesAndTakesOff) {
    for (const bool straightOnly : {false, true}) {
        SCOPED_TRACE(straightOnly);
        parkAt(kStand1, 0.0);
        watch = {};
        STRAIGHT_PBS_ONLY.value.store(straightOnly);
        feed(lf_departureFromStand1(false));
        bool curved = false;
        uint32_t engineStartAt = 0, taxiAt = 0, pushedAt = 0;
        const auto done = [&] {
            const LiveAc* ac = lf_find(700101);
            if (!ac) return false;
            curved |= ac->phase == LiveAcPhase::pushing_back && gf_hasCurve(*ac);
            if (ac->phase == LiveAcPhase::pushed_back && !pushedAt) pushedAt = h->tick();
            if (ac->phase == LiveAcPhase::taxi && pushedAt && !taxiAt) taxiAt = h->tick();
            return ac->phase == LiveAcPhase::take_off;
        };
        ASSERT_TRUE(runUntil(done, 80000));
        EXPECT_TRUE(watch.went(700101, {LiveAcPhase::parked, LiveAcPhase::pushing_back, LiveAcPhase::pushed_back,
                                        LiveAcPhase::taxi}));
        EXPECT_LT(watch.worstPushDeg, 5.0);  // moved against its heading
        EXPECT_EQ(curved, !straightOnly);
        for (const auto& [t, e] : eventsOf(lf_find(700101)->objectId))
            if (e.eventId == kClientEngineAutoStart && !engineStartAt) engineStartAt = t;
        EXPECT_NE(engineStartAt, 0u);
        EXPECT_LT(engineStartAt, taxiAt);
        EXPECT_FALSE(gf_standById(1)->occupied);
        endClean();
        h.reset();
    }
}

TEST_P(GroundScenario, APushBackTurnsTheNoseToTheSideOfTheFirstReport) {
    parkAt(kStand1, 0.0);
    feed(lf_departureFromStand1(false));
    double turnEndHeading = -1;
    ASSERT_TRUE(runUntil(
        [&] {
            const LiveAc* ac = lf_find(700101);
            if (ac && ac->phase == LiveAcPhase::pushed_back && turnEndHeading < 0) turnEndHeading = ac->heading;
            return ac && ac->phase == LiveAcPhase::taxi && turnEndHeading >= 0;
        },
        40000));
    // The reports go south-west, to the right of the nose (east): the tail
    // swings left and the nose ends facing south.
    EXPECT_LT(gf_angleBetweenDeg(turnEndHeading, std::numbers::pi), 20.0);
    endClean();
}

TEST_P(GroundScenario, AFirstReportAheadOfTheStandPullsOut) {
    parkAt(kStand1, 0.0);
    feed(lf_departureFromStand1(true));
    ASSERT_TRUE(runUntil([&] { return watch.went(700101, {LiveAcPhase::parked, LiveAcPhase::taxi}); }, 40000));
    const LiveAc* ac = lf_find(700101);
    ASSERT_NE(ac, nullptr);
    EXPECT_EQ(ac->standId, 0u);
    EXPECT_FALSE(gf_standById(1)->occupied);
    const double headingAtStart = ac->heading;
    const LatLon from{ac->lat, ac->lon};
    h->run(500);
    // Forward, along the stand heading.
    EXPECT_LT(gf_angleBetweenDeg(gf_initialBearing(from, {lf_find(700101)->lat, lf_find(700101)->lon}), headingAtStart),
              10.0);
    ASSERT_TRUE(runUntil([] { return lf_find(700101) && lf_find(700101)->phase == LiveAcPhase::take_off; }, 80000));
    EXPECT_FALSE(watch.went(700101, {LiveAcPhase::pushing_back}));
    endClean();
}

TEST_P(GroundScenario, BornTaxiingItFollowsItsReportsAndAloneWaitsUpToTheHoldingTime) {
    parkAt(kStand1, 0.0);
    feed("flight 700201 DLH9T A320 D-AIXT EDDF LSZH\n"
         "at 46.9950 7.9800 0 15 ground\n"
         "at 46.9950 7.9900 0 15 ground\n"
         "at 46.9980 7.9950 0 15 ground\n");
    ASSERT_TRUE(runUntil([] { return lf_find(700201) && lf_find(700201)->status == LiveAcStatus::active; }, 20000));
    EXPECT_EQ(lf_find(700201)->phase, LiveAcPhase::taxi);
    EXPECT_TRUE(lf_find(700201)->onGround);
    const LatLon start{lf_find(700201)->lat, lf_find(700201)->lon};
    h->run(1000);
    // 10 s at 15 kt: about 77 m on.
    const double moved = gf_distanceNm(start, {lf_find(700201)->lat, lf_find(700201)->lon}) * kMetersPerNauticalMile;
    EXPECT_GT(moved, 50.0);
    EXPECT_LT(moved, 110.0);
    // The reports stop: it holds alone for MAX_HOLDING_MINUTES (one minute here), then goes.
    while (h->trafficLeft()) h->run(100);
    ASSERT_TRUE(runUntil([] { return lf_find(700201) && lf_find(700201)->holding; }, 20000));
    const uint32_t holdingFrom = h->tick();
    ASSERT_TRUE(runUntil([&] { return watch.removedAt.count(700201) > 0; }, 20000));
    EXPECT_GE(watch.removedAt[700201] - holdingFrom, 5900u);
    EXPECT_LE(watch.removedAt[700201] - holdingFrom, 6400u);
    endClean();
}

TEST_P(GroundScenario, ATaxiingAircraftWithoutReportsNextToAnotherGoesAtOnce) {
    parkAt(kStand1, 0.0);
    // Two taxi side by side, 20 m apart; the first one's reports stop earlier.
    feed("flight 700301 DLH1T A320 D-AIAT EDDF LSZH\n"
         "at 46.9950 7.9800 0 15 ground\n"
         "at 46.9950 7.9900 0 15 ground\n"
         "flight 700302 DLH2T A320 D-AIBT EDDF LSZH\n"
         "at 46.99518 7.9800 0 15 ground\n"
         "at 46.99518 7.9920 0 15 ground\n");
    ASSERT_TRUE(runUntil([] { return lf_find(700301) && lf_find(700301)->status == LiveAcStatus::active; }, 20000));
    uint32_t dryAt = 0;
    ASSERT_TRUE(runUntil(
        [&] {
            const LiveAc* ac = lf_find(700301);
            if (ac && ac->path.size() == 1 && !dryAt) dryAt = h->tick();
            return watch.removedAt.count(700301) > 0;
        },
        40000));
    // Gone once its queue ran dry, without holding.
    EXPECT_LE(watch.removedAt[700301] - dryAt, 400u);
    EXPECT_EQ(watch.removedAt.count(700302), 0u);
    endClean();
}

TEST_P(GroundScenario, TwoArrivalsForOneStandNeverParkOnTopOfEachOther) {
    parkAt(kStand1, 0.0);
    feed(lf_arrivalToStand1(700401, "DLH4A") + lf_arrivalToStand1(700402, "DLH4B", 150));
    uint32_t bothParked = 0;
    while (h->trafficLeft() || !liveTraffic.liveAircraft.empty()) {
        h->run(100);
        int parked = 0;
        for (const LiveAc& ac : liveTraffic.liveAircraft)
            parked += ac.phase == LiveAcPhase::parked && ac.standId == 1 && ac.status != LiveAcStatus::removingfromsim;
        if (parked > 1) ++bothParked;
        if (h->tick() > 120000) break;
        if (!h->trafficLeft() && lf_find(700401) && lf_find(700401)->phase == LiveAcPhase::parked &&
            watch.removedAt.count(700402))
            break;
    }
    EXPECT_EQ(bothParked, 0u);
    ASSERT_NE(lf_find(700401), nullptr);
    EXPECT_EQ(lf_find(700401)->phase, LiveAcPhase::parked);
    EXPECT_TRUE(watch.removedAt.count(700402));
    EXPECT_FALSE(watch.went(700402, {LiveAcPhase::parking, LiveAcPhase::parked}));
    endClean();
}

TEST_P(GroundScenario, ALiveryRespawnCompletesWithANewTitle) {
    parkAt(kStand1, 0.0);
    feed("flight 700501 DLH5R A320 D-AIRR EDDF LSZH\n"
         "at 46.9950 7.9800 0 15 ground\n"
         "at 46.9950 7.9950 0 15 ground\n");
    ASSERT_TRUE(runUntil([] { return lf_find(700501) && lf_find(700501)->status == LiveAcStatus::active; }, 20000));
    LiveAc& ac = *lf_find(700501);
    const uint32_t firstObject = ac.objectId;
    const double heading = ac.heading;
    ASSERT_EQ(h->sim.creations.size(), 1u);
    EXPECT_EQ(h->sim.creations[0].containerTitle, "ZZZ A320 livery");
    // A new type comes with a report: the respawn check resets the livery.
    ac.type = "B738";
    requestedTitles.erase(static_cast<int32_t>(ac.id));
    ac.liveryTitle.clear();
    ac.setPhase(LiveAcPhase::birth);
    liveryRespawn(ac);
    EXPECT_EQ(ac.status, LiveAcStatus::liveryrespawn);
    ASSERT_TRUE(runUntil([] { return lf_find(700501) && lf_find(700501)->status == LiveAcStatus::active; }, 20000));
    EXPECT_EQ(h->sim.objects.count(firstObject), 0u);
    EXPECT_NE(lf_find(700501)->objectId, firstObject);
    ASSERT_EQ(h->sim.creations.size(), 2u);
    EXPECT_EQ(h->sim.creations[1].containerTitle, "ZZZ B738 livery");
    EXPECT_EQ(h->sim.creations[1].key, 700501u);
    EXPECT_NEAR(h->sim.creations[1].position.heading, heading * kRadToDeg, 1.0);
    endClean();
}

}  // namespace
}  // namespace vorn
