// Flight movement in the deterministic harness: whole flights checked by
// their properties after every tick (movement_watch.h), their key moments, and
// the edge cases of the path points.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/settings.h"
#include "simlink/sim_ids.h"
#include "support/files.h"
#include "support/traffic_harness.h"
#include "traffic/movement_watch.h"
#include "traffic/category_tables.h"
#include "traffic/flight_movement.h"
#include "traffic/incoming_traffic.h"
#include "traffic/live_aircraft.h"
#include "traffic/live_traffic.h"
#include "traffic/live_update.h"
#include "traffic/path_points.h"
#include "traffic/udp_readers.h"

namespace vorn {
namespace {

using test::kSecondsPerTick;
using test::lf_events;
using test::lf_flights;
using test::lf_hasEvent;
using test::lf_playOut;
using test::MovementWatch;
using test::TrafficHarness;

// Plays scripted and recorded flights through the deterministic traffic harness and checks them
// after every tick. Each test feeds reports to a MovementWatch and wraps the harness's afterTick
// hook, calling the hook already set first, to note key moments from the live aircraft. It then
// runs lf_playOut and asserts that the watch found no faults and that the expected moments and
// simulator events occurred. The tests share global state (liveTraffic, currentQnh,
// MAX_HOLDING_MINUTES), so ParkedHarness and lf_replay set what they need and put the defaults
// back afterwards.
const LatLon kPark{47.0, 8.0};
constexpr double kParkElevationFt = 400.0;

// Harness centred on the park point with a 20 nm range, a fake park airport at 400 ft and ground
// holding cut to one minute, so flights that end standing on the ground are removed within the
// play-out.
struct ParkedHarness {
    ParkedHarness() : h(kPark, 20.0) {
        h.park = std::make_unique<test::FakeParkAirport>(kPark, kParkElevationFt);
        h.sim.parkElevationFt = kParkElevationFt;
        MAX_HOLDING_MINUTES.value.store(1);
    }
    // Restoring in the destructor rather than at the end of the test body means a failed ASSERT,
    // which returns early, still resets the global setting for the next test.
    ~ParkedHarness() { MAX_HOLDING_MINUTES.value.store(MAX_HOLDING_MINUTES.defaultValue); }
    TrafficHarness h;
};

TEST(FlightMovement, OverflightAtFlightLevel350KeepsItsPropertiesAndTrailsTheReportsBy30Seconds) {
    // The last report lies 20.5 nm from the user aircraft: a range of 40 nm
    // keeps it inside, so its path is made up when the reports end.
    TrafficHarness h(kPark, 40.0);
    MovementWatch watch(h, std::nullopt);
    // Asks the watch to measure how far the played aircraft trails its reports; the result is read
    // back as worstLag.
    watch.checkTrailing = true;
    watch.feed(lf_flights("flight 500001 DLH400 A320 D-AIPA EDDF LIRF\n"
                          "at 47.0 7.50 35000 450 air\n"
                          "at 47.1 8.00 35000 450 air\n"
                          "at 47.0 8.50 35000 450 air\n"));
    uint32_t lastDue = 0, removedAt = 0;
    std::set<int32_t> madeUp;
    // The init-capture copies the hook already on the harness, so the watch's own per-tick checks
    // still run before this test's checks.
    h.afterTick = [&, inner = h.afterTick] {
        inner();
        if (const LiveAc* ac = gf_findLiveAc(500001)) {
            // While no point is made up (extendCount 0), lastDue follows the due tick of the last
            // reported point; it freezes once extension begins.
            if (ac->extendCount == 0 && !ac->path.empty()) lastDue = ac->path.back().dueTick;
            if (ac->extendCount > 0) madeUp.insert(ac->extendCount);
            // Only the first tick of removingfromsim is kept, because later ticks see a non-zero
            // removedAt.
            if (ac->status == LiveAcStatus::removingfromsim && !removedAt) removedAt = h.tick();
            if (ac->status == LiveAcStatus::active) {
                EXPECT_NEAR(ac->altitude, 35000, 50);
            }
        }
    };
    lf_playOut(h);
    EXPECT_TRUE(watch.faults.empty()) << watch.faults.front();
    ASSERT_TRUE(watch.worstLag.count(500001));
    // A newborn starts up to 3 s late: it waits for its creation and activation.
    const double startLag = (watch.activeSince[500001] - 3000) * kSecondsPerTick;
    EXPECT_GE(watch.worstLag[500001], 28.0);
    EXPECT_LE(watch.worstLag[500001], 32.0 + startLag);
    // Above 10000 ft: the cruise lights, no landing lights.
    EXPECT_TRUE(lf_hasEvent(h, kClientLandingLightsSet, 0));
    // After the last report: eight made-up points 8 s apart, then the removal.
    EXPECT_EQ(madeUp, (std::set<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Each made up 8 s ahead of the one before, flown a little faster as it slows down.
    EXPECT_GE(removedAt - lastDue, 7u * 800);
    EXPECT_LE(removedAt - lastDue, 8u * 800 + 100);
}

TEST(FlightMovement, ArrivalFromEightMilesOutToTouchdownLandingRollAndRunwayExit) {
    ParkedHarness p;
    TrafficHarness& h = p.h;
    MovementWatch watch(h, kParkElevationFt);
    watch.feed(lf_flights("flight 500002 SWR22 A320 HB-JLA LEBL LSZH\n"
                          "at 47.0 8.2300 3000 160 air\n"
                          "at 47.0 8.1955 3000 150 air\n"
                          "at 47.0 8.0100 450 135 air\n"
                          "at 47.0 8.0000 400 130 ground\n"
                          "at 47.0 7.9700 400 60 ground\n"
                          "at 47.0040 7.9650 400 20 ground\n"
                          "at 47.0070 7.9650 400 10 ground hold=20\n"));
    // One entry is added each time flareStage changes to a new non-zero value; returns to zero are
    // not recorded.
    std::vector<std::pair<uint32_t, double>> flare;  // (stage, height above ground)
    uint32_t approachTick = 0, touchdownTick = 0, exitTick = 0;
    double approachDistance = 0;
    h.afterTick = [&, inner = h.afterTick] {
        inner();
        const LiveAc* ac = gf_findLiveAc(500002);
        if (!ac || ac->status != LiveAcStatus::active) return;
        // The distance is noted on the first tick the landing flag is set. The first report lies
        // 0.23° of longitude east at 47°N, about 9.4 nm out, which is inside the 10 nm bound.
        if (ac->landing && !approachTick) {
            approachTick = h.tick();
            approachDistance = gf_distanceNm(ac->lat, ac->lon, kPark.lat, kPark.lon);
        }
        if (flare.empty() ? ac->flareStage != 0 : ac->flareStage != flare.back().first && ac->flareStage != 0)
            flare.emplace_back(ac->flareStage, ac->heightAboveGround);
        if (ac->landingRoll && !touchdownTick) touchdownTick = h.tick();
        // The exit is the first tick after touchdown on which landingRoll has cleared.
        if (touchdownTick && !ac->landingRoll && !exitTick) exitTick = h.tick();
    };
    lf_playOut(h);
    EXPECT_TRUE(watch.faults.empty()) << watch.faults.front();
    ASSERT_NE(approachTick, 0u);
    EXPECT_LE(approachDistance, 10.0);
    EXPECT_TRUE(lf_hasEvent(h, kClientThrottleSet, 4914));  // throttle index 1
    EXPECT_TRUE(lf_hasEvent(h, kClientFlapsSet, 16383));
    EXPECT_TRUE(lf_hasEvent(h, kClientGearSet, 1));
    // The flare stages in order, each lower than the one before.
    ASSERT_EQ(flare.size(), 4u);
    for (size_t i = 0; i < flare.size(); ++i) {
        EXPECT_EQ(flare[i].first, i + 1);
        if (i) {
            EXPECT_LE(flare[i].second, flare[i - 1].second);
        }
    }
    ASSERT_NE(touchdownTick, 0u);
    const auto spoilers = lf_events(h, kClientSpoilersSet);
    // Full spoilers must be commanded no earlier than two ticks before the tick on which the
    // landing roll was first seen.
    EXPECT_TRUE(std::any_of(spoilers.begin(), spoilers.end(),
                            [&](const auto& e) { return e.second == 16383 && e.first + 2 >= touchdownTick; }));
    EXPECT_TRUE(std::any_of(h.sim.leverSets.begin(), h.sim.leverSets.end(),
                            [](const auto& l) { return l.spoilerPercent == 100.0; }));
    // The runway exit: flaps and spoilers in, taxi light on.
    ASSERT_NE(exitTick, 0u);
    // Checks whether this event with this value was sent no earlier than one tick before the exit
    // tick.
    const auto at = [&](uint32_t event, uint32_t value) {
        const auto e = lf_events(h, event);
        return std::any_of(e.begin(), e.end(), [&](const auto& x) { return x.second == value && x.first + 1 >= exitTick; });
    };
    EXPECT_TRUE(at(kClientFlapsSet, 0));
    EXPECT_TRUE(at(kClientSpoilersSet, 0));
    EXPECT_TRUE(at(kClientTaxiLightsSet, 1));
    // The lowest height above ground seen by the watch must never be below the ground.
    EXPECT_GE(watch.lowestAgl[500002], 0.0);
}

TEST(FlightMovement, TakeOffFromATaxiReportAbove43KnotsClimbsOutAndLeaves) {
    ParkedHarness p;
    TrafficHarness& h = p.h;
    MovementWatch watch(h, kParkElevationFt);
    watch.feed(lf_flights("flight 500003 EZY12 A320 G-EZAA LSZH EGLL\n"
                          "at 47.0 8.0300 400 15 ground\n"
                          "at 47.0 8.0100 400 20 ground\n"
                          "at 47.0 8.0050 400 50 ground\n"
                          "at 47.0 7.9700 400 150 ground\n"
                          "at 47.0 7.9600 500 160 air\n"
                          "at 47.0 7.9000 2000 180 air\n"
                          "at 47.0 7.6000 6000 250 air\n"));
    uint32_t rollTick = 0, liftOffTick = 0, rotatedTick = 0, flyingTick = 0;
    double rollSpeed = 0, aglAtFlying = 0, rotationPitch = 0;
    uint32_t rotationTicks = 0;
    h.afterTick = [&, inner = h.afterTick] {
        inner();
        const LiveAc* ac = gf_findLiveAc(500003);
        if (!ac || ac->status != LiveAcStatus::active) return;
        if (ac->takeOffRoll && !rollTick) {
            rollTick = h.tick();
            // The ground speed of the newest path point when the roll starts must reach
            // kTakeOffRollMinKt; here the 50 kt taxi report triggers the roll.
            rollSpeed = ac->path.back().groundSpeed;
        }
        if (ac->phase == LiveAcPhase::take_off && !liftOffTick) {
            liftOffTick = h.tick();
            rotationPitch = ac->rotationPitch;
            rotationTicks = ac->rotationTicks;
        }
        // The first tick after lift-off on which pitch reaches rotationPitch. The 1e-9 absorbs
        // rounding, and it must come within rotationTicks + 1 ticks.
        if (liftOffTick && !rotatedTick && ac->pitch <= rotationPitch + 1e-9) rotatedTick = h.tick();
        if (liftOffTick && ac->phase == LiveAcPhase::flying && !flyingTick) {
            flyingTick = h.tick();
            aglAtFlying = ac->heightAboveGround;
        }
    };
    lf_playOut(h);
    EXPECT_TRUE(watch.faults.empty()) << watch.faults.front();
    ASSERT_NE(rollTick, 0u);
    EXPECT_GE(rollSpeed, kTakeOffRollMinKt);
    EXPECT_TRUE(lf_hasEvent(h, kClientThrottleSet, 16383));  // index 4 on the roll
    ASSERT_NE(liftOffTick, 0u);
    ASSERT_NE(rotatedTick, 0u);
    EXPECT_LE(rotatedTick - liftOffTick, rotationTicks + 1);
    const auto gear = lf_events(h, kClientGearSet);
    // The gear should come up kGearUpCountdown + 1 ticks before the rotation ticks run out; a
    // window of one tick either side allows for hook timing.
    const uint32_t gearUpTick = liftOffTick + rotationTicks - kGearUpCountdown - 1;
    EXPECT_TRUE(std::any_of(gear.begin(), gear.end(),
                            [&](const auto& e) { return e.second == 0 && e.first >= gearUpTick - 1 && e.first <= gearUpTick + 1; }))
        << "gear up at countdown -300";
    ASSERT_NE(flyingTick, 0u);
    EXPECT_GE(aglAtFlying, kClimbOutDoneAglFt);
}

TEST(FlightMovement, HelicopterHoversOnItsStandingPointsAndGetsNoGearSpoilerOrFlapsEvent) {
    ParkedHarness p;
    TrafficHarness& h = p.h;
    MovementWatch watch(h, kParkElevationFt);
    watch.feed(lf_flights("flight 500004 HBZAA EC35 HB-ZAA LSZH LSMD\n"
                          "at 47.05 8.05 1500 90 air\n"
                          "at 47.03 8.03 1200 60 air\n"
                          "at 47.02 8.02 1000 0 air hold=40\n"
                          "at 47.01 8.01 900 40 air\n"
                          "at 46.98 7.95 1500 100 air\n"));
    bool hovered = false;
    h.afterTick = [&, inner = h.afterTick] {
        inner();
        const LiveAc* ac = gf_findLiveAc(500004);
        // Hovering means active, with the front path point standing, within 0.01 nm of the hold=40
        // report at 47.02, 8.02.
        if (ac && ac->status == LiveAcStatus::active && !ac->path.empty() && ac->path.front().standing &&
            gf_distanceNm(ac->lat, ac->lon, 47.02, 8.02) < 0.01)
            hovered = true;
    };
    lf_playOut(h);
    EXPECT_TRUE(watch.faults.empty()) << watch.faults.front();
    EXPECT_TRUE(hovered);
    // A helicopter still gets throttle events, but none for gear, spoilers or flaps.
    EXPECT_FALSE(lf_events(h, kClientThrottleSet).empty());
    for (const uint32_t e : {kClientGearSet, kClientSpoilersSet, kClientFlapsSet})
        EXPECT_TRUE(lf_events(h, e).empty()) << "event " << e;
}

TEST(FlightMovement, TouchAndGoLandsRollsAndTakesOffAgainWithSpoilersIn) {
    ParkedHarness p;
    TrafficHarness& h = p.h;
    MovementWatch watch(h, kParkElevationFt);
    watch.feed(lf_flights("flight 500005 BAW9 A320 G-EUPA EGLL LSZH\n"
                          "at 47.0 8.1955 3000 150 air\n"
                          "at 47.0 8.0100 450 135 air\n"
                          "at 47.0 8.0000 400 130 ground\n"
                          "at 47.0 7.9600 400 110 ground\n"
                          "at 47.0 7.9500 400 145 ground\n"
                          "at 47.0 7.9400 600 150 air\n"
                          "at 47.0 7.8000 3000 180 air\n"));
    bool touchedDown = false, touchAndGo = false, climbedAgain = false;
    h.afterTick = [&, inner = h.afterTick] {
        inner();
        const LiveAc* ac = gf_findLiveAc(500005);
        if (!ac || ac->status != LiveAcStatus::active) return;
        // These flags latch once set. A touch-and-go needs landingRoll and takeOffRoll on the same
        // tick, and only a take_off phase after that counts as climbing again.
        touchedDown |= ac->landingRoll;
        touchAndGo |= ac->landingRoll && ac->takeOffRoll;
        climbedAgain |= touchAndGo && ac->phase == LiveAcPhase::take_off;
    };
    lf_playOut(h);
    EXPECT_TRUE(watch.faults.empty()) << watch.faults.front();
    EXPECT_TRUE(touchedDown);
    EXPECT_TRUE(touchAndGo);
    EXPECT_TRUE(climbedAgain);
    // Out for the landing roll, in again for the climb.
    const auto spoilers = lf_events(h, kClientSpoilersSet);
    ASSERT_FALSE(spoilers.empty());
    // The last spoiler event sent is the retraction (0) for the climb, after the deployment on the
    // landing roll.
    EXPECT_EQ(spoilers.back().second, 0u);
}

// A recorded script, or one of the stand-in's trajectory files, replayed
// through the harness with every property checked.
struct Replay {
    const char* name;
    LatLon reference;
    std::optional<double> parkElevationFt;  // a fake park airport there
    int qnh;
    bool lands = false, takesOff = false;
};

// Replays one set of entries with a 40 nm range, adding a fake park airport only when an elevation
// is given. Landing and take-off are gathered over every live aircraft and compared exactly, so an
// overflight replay fails if any aircraft lands. The count of stepping exceptions must not grow.
void lf_replay(const Replay& r, const std::vector<rtstandin::ScriptEntry>& entries) {
    SCOPED_TRACE(r.name);
    TrafficHarness h(r.reference, 40.0);
    if (r.parkElevationFt) {
        h.park = std::make_unique<test::FakeParkAirport>(r.reference, *r.parkElevationFt);
        h.sim.parkElevationFt = *r.parkElevationFt;
    }
    currentQnh.store(r.qnh);
    MAX_HOLDING_MINUTES.value.store(1);
    MovementWatch watch(h, r.parkElevationFt);
    watch.feed(entries);
    bool landed = false, tookOff = false;
    h.afterTick = [&, inner = h.afterTick] {
        inner();
        for (const LiveAc& ac : liveTraffic.liveAircraft) {
            landed |= ac.landingRoll;
            tookOff |= ac.phase == LiveAcPhase::take_off;
        }
    };
    const uint64_t exceptionsBefore = gf_steppingExceptions();
    // The long tick limit lets a replay's full length play out.
    lf_playOut(h, 400000);
    EXPECT_EQ(landed, r.lands);
    EXPECT_EQ(tookOff, r.takesOff);
    EXPECT_TRUE(watch.faults.empty()) << watch.faults.front();
    EXPECT_FALSE(watch.activeSince.empty()) << "no aircraft became active";
    EXPECT_EQ(gf_steppingExceptions(), exceptionsBefore);
    // Puts the globals back for the next replay; this runs even when expectations failed, because
    // lf_replay uses no ASSERT.
    currentQnh.store(1013);
    MAX_HOLDING_MINUTES.value.store(MAX_HOLDING_MINUTES.defaultValue);
}

TEST(FlightMovement, RecordedFlightsReplayWithEveryProperty) {
    const auto dir = test::sharedPath("fixtures/replay");
    const Replay replays[] = {
        {"kmsp_arr_dal1812", {44.882, -93.221802}, 841.0, 1035, true, false},
        {"lszh_dep_aee5zh", {47.458056, 8.548056}, 1417.0, 1007, false, true},
        {"lsas_overflights_cruise", {47.0, 8.0}, std::nullopt, 1013},
        {"heli_rega1_zurich", {47.398601532, 8.648229599}, std::nullopt, 1013},
    };
    // Each fixture is read from <name>.script in the shared replay directory.
    for (const Replay& r : replays) lf_replay(r, rtstandin::readScriptFile(dir / (std::string(r.name) + ".script")));
}

TEST(FlightMovement, TheStandInsArrivalAndDepartureReplayWithEveryProperty) {
    const auto dir = std::filesystem::path(CORVANE_SOURCE_DIR) / "tools" / "realtraffic_standin" / "scripts";
    const auto read = [&](const char* file) {
        // Trajectory files are turned into report traffic with a base time of 1.7e9 before replay.
        return rtstandin::generateTraffic(rtstandin::readTrajectoryFile(dir / file), 1.7e9);
    };
    lf_replay({"arrival", {50.0379, 8.5622}, 364.0, 1013, true, false}, read("arrival.traj"));
    lf_replay({"departure", {47.458056, 8.548056}, 1417.0, 1013, false, true}, read("departure.traj"));
}

// Half an hour at a busy airport: arrivals to the runway and off it,
// departures from taxi to the climb, overflights and helicopters, each
// starting on its own time and place.
TEST(FlightMovement, HalfAnHourOfMixedTrafficAtABusyAirportKeepsEveryProperty) {
    ParkedHarness p;
    TrafficHarness& h = p.h;
    MovementWatch watch(h, kParkElevationFt);
    std::string text;
    const char* types[] = {"A320", "B738", "B744", "CL60", "C172"};
    for (int i = 0; i < 60; ++i) {
        const double start = 30.0 * i;
        // The offset runs from 0 to 0.024 degrees of latitude over seven values, so neighbouring
        // flights of a kind fly on separate lines.
        const double side = (i % 7) * 0.004;  // each on its own line
        const std::string type = types[i % 5];
        text += fmt::format("flight {} MIX{} {} D-M{:03} EDDF LSZH start={}\n", 600000 + i, i, type, i, start);
        // i % 4 picks the kind, giving 15 arrivals, 15 departures, 15 overflights and 15
        // helicopters.
        switch (i % 4) {
            case 0:  // arrival
                text += fmt::format("at {0} 8.2300 3000 160 air\nat {0} 8.0100 450 135 air\n"
                                    "at {0} 8.0000 400 130 ground\nat {0} 7.9700 400 50 ground\n"
                                    "at {1} 7.9650 400 15 ground hold=10\n",
                                    47.0 - side, 47.003 - side);
                break;
            case 1:  // departure
                text += fmt::format("at {1} 8.0300 400 15 ground\nat {0} 8.0100 400 20 ground\n"
                                    "at {0} 8.0050 400 50 ground\nat {0} 7.9700 400 150 ground\n"
                                    "at {0} 7.9600 500 160 air\nat {0} 7.6000 6000 250 air\n",
                                    47.01 + side, 47.012 + side);
                break;
            case 2:  // overflight
                // Overflights cross from 7.6 to 8.4 degrees longitude, spread in latitude by 20
                // times the offset (up to 0.48°), at 24000 to 32000 ft depending on i % 9.
                text += fmt::format("at {} 7.6 {} 420 air\nat {} 8.4 {} 420 air\n", 46.8 + side * 20,
                                    24000 + 1000 * (i % 9), 47.2 - side * 20, 24000 + 1000 * (i % 9));
                break;
            default:  // helicopter, with a hover
                // The header written above for this i is cut back off, from its last "flight", and
                // rewritten with the EC35 type and a HEL callsign under the same id and start.
                text = text.substr(0, text.rfind("flight"));
                text += fmt::format("flight {} HEL{} EC35 HB-Z{:02} LSZH LSZH start={}\n", 600000 + i, i, i, start);
                text += fmt::format("at {0} 8.05 1500 100 air\nat {0} 8.01 1000 0 air hold=15\n"
                                    "at {1} 7.95 1800 110 air\n",
                                    47.03 + side, 47.06 + side);
                break;
        }
    }
    watch.feed(lf_flights(text));
    size_t mostAircraft = 0, longestPath = 0, mostPending = 0, mostRemovals = 0;
    std::set<uint32_t> landed, tookOff;
    // Besides landings and take-offs by id, records the peak number of live aircraft, the longest
    // path, and the peak sizes of the pending-creation and removal queues.
    h.afterTick = [&, inner = h.afterTick] {
        inner();
        for (const LiveAc& ac : liveTraffic.liveAircraft) {
            if (ac.landingRoll) landed.insert(ac.id);
            if (ac.phase == LiveAcPhase::take_off) tookOff.insert(ac.id);
        }
        mostAircraft = std::max(mostAircraft, liveTraffic.liveAircraft.size());
        for (const LiveAc& ac : liveTraffic.liveAircraft) longestPath = std::max(longestPath, ac.path.size());
        mostPending = std::max(mostPending, liveTraffic.pendingLiveCreations.size());
        mostRemovals = std::max(mostRemovals, liveTraffic.removalIds.size());
    };
    const uint64_t exceptionsBefore = gf_steppingExceptions();
    lf_playOut(h, 400000);
    EXPECT_GE(h.tick(), 180000u);
    EXPECT_TRUE(watch.faults.empty()) << watch.faults.front();
    EXPECT_EQ(gf_steppingExceptions(), exceptionsBefore);
    EXPECT_GE(watch.activeSince.size(), 50u);
    EXPECT_GE(mostAircraft, 5u);
    EXPECT_GE(landed.size(), 10u);
    EXPECT_GE(tookOff.size(), 10u);
    // Bounds on path length and on both queues: path points and pending work must not pile up
    // under sustained traffic.
    EXPECT_LE(longestPath, 201u);
    EXPECT_LE(mostPending, 10u);
    EXPECT_LE(mostRemovals, 10u);
}

}  // namespace
}  // namespace vorn
