// The path points and the steps of one live aircraft, called directly: the
// re-timing guards, the clamps of a position, the starting configuration, the
// skipped standing points, the made-up descent; and an exception while
// stepping, which removes the aircraft once and leaves nothing behind.
#include <cmath>
#include <limits>
#include <mutex>
#include <stdexcept>

#include <gsl/narrow>
#include <gtest/gtest.h>

#include "core/settings.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_queues.h"
#include "support/traffic_harness.h"
#include "trajectory.h"
#include "traffic/category_tables.h"
#include "traffic/flight_movement.h"
#include "traffic/incoming_traffic.h"
#include "traffic/live_aircraft.h"
#include "traffic/live_traffic.h"
#include "traffic/live_update.h"
#include "traffic/park_airport_state.h"
#include "traffic/path_points.h"
#include "traffic/udp_readers.h"

namespace vorn {
namespace {

// The traffic clock of every Stepping test. Due ticks count hundredths of a second, so 100000 is
// 1000 s in. That is far enough from zero that the unsigned kNow - 6000 and kNow - 5000 below stay
// positive.
constexpr uint32_t kNow = 100000;

// Builds a path point with its true airspeed equal to its ground speed. Every other field keeps
// its default, so standing and verticalSpeed start unset unless a test sets them.
PathPoint lf_point(double lat, double lon, double altitude, double gs, uint32_t due, bool airborne = true) {
    PathPoint p;
    p.lat = lat;
    p.lon = lon;
    p.altitude = altitude;
    p.groundSpeed = gs;
    p.trueAirspeed = gs;
    p.dueTick = due;
    p.airborne = airborne;
    return p;
}

// Builds an aircraft that is already active and flying at its first point, with object id 200. The
// removal test expects that id in removalIds. Pitches are negative for nose up, as the -17 degrees
// below shows.
LiveAc lf_aircraft(SizeCategory category, const PathPoint& first) {
    AircraftData data;
    data.id = 40001;
    data.callsign = "TST1";
    data.sizeCategory = static_cast<uint32_t>(category);
    data.maxClimbStep = 0.6;
    data.rotationPitch = -6 * kDegToRad;
    data.climbPitch = -16 * kDegToRad;
    data.baseTurnRate = data.turnRate = 0.07 * kDegToRad;
    data.halfWingspan = 0.01;
    data.cgHeight = 8;
    data.flareTicks = 400;
    data.rotationTicks = 200;
    data.climbPitchTicks = 300;
    LiveAc ac(first, std::move(data), 0.0);
    ac.lat = first.lat;
    ac.lon = first.lon;
    ac.altitude = first.altitude;
    ac.objectId = 200;
    ac.status = LiveAcStatus::active;
    ac.setPhase(LiveAcPhase::flying);
    return ac;
}

// A clock at kNow and empty outgoing queues while it lives.
struct Stepping : ::testing::Test {
    // Each test starts from the same shared state: the clock at kNow, no queued simulator
    // requests, and QNH at the standard 1013.
    Stepping() {
        trafficTick.store(kNow);
        gf_resetSimQueues();
        currentQnh.store(1013);
    }
    // Puts the shared globals back after each test, including liveTraffic, which the removal and
    // holding tests fill. Without this, a later test would see their aircraft and requests.
    ~Stepping() override {
        trafficTick.store(0);
        gf_resetSimQueues();
        currentQnh.store(1013);
        liveTraffic = LiveTraffic{};
    }
    // Copies the client event queue under its mutex, so the checks below read a snapshot and not
    // the live queue.
    static std::vector<ClientEventRequest> events() {
        std::lock_guard lock(simQueueMutex);
        return clientEventQueue;
    }
    static bool has(uint32_t id, uint32_t value) {
        for (const auto& e : events())
            if (e.eventId == id && e.value == value) return true;
        return false;
    }
    static bool hasAny(uint32_t id) {
        for (const auto& e : events())
            if (e.eventId == id) return true;
        return false;
    }
};

// Speeds that are zero, negative, NaN or infinite all fall back to the minimum segment. 1e9 nm at
// 1e-3 kt needs more ticks than the tick type holds, so gsl::narrow throws instead of wrapping.
TEST_F(Stepping, RetimingGuardsItsSpeedAndOverflow) {
    EXPECT_EQ(gf_ticksFor(1.0, 0.0), kMinSegmentTicks);
    EXPECT_EQ(gf_ticksFor(1.0, -20.0), kMinSegmentTicks);
    EXPECT_EQ(gf_ticksFor(1.0, NAN), kMinSegmentTicks);
    EXPECT_EQ(gf_ticksFor(1.0, INFINITY), kMinSegmentTicks);
    EXPECT_EQ(gf_ticksFor(1.0, 360.0), 1000);  // 1 nm at 360 kt: 10 s
    EXPECT_THROW(gf_ticksFor(1e9, 1e-3), gsl::narrowing_error);
    // Two standing reports: the spacing of their due ticks, at least 1 kt.
    const PathPoint a = lf_point(47, 8, 0, 0, 1000), b = lf_point(47, 8, 0, 0, 1000);
    // Both points share one due tick, so the elapsed time is zero. The speed then floors at 1 kt
    // rather than dividing by zero.
    EXPECT_DOUBLE_EQ(lf_segmentSpeed(a, b), 1.0);
}

// Only the position and heading are normalised here. Bank and pitch beyond the category's limits
// pass through unchanged.
TEST_F(Stepping, APositionIsFiniteAndHeldWithinItsRangesWhileTheAttitudeIsKept) {
    LiveAc ac = lf_aircraft(SizeCategory::Heavy, lf_point(47, 8, 5000, 250, kNow));
    ac.lat = 90.5;
    ac.lon = 10;
    ac.heading = -0.1;
    // A heavy reported turning at 25 degrees, nose 17 degrees up: beyond the
    // category's usual bank and pitch, and shown as reported.
    const double bank = 25.0 * kDegToRad, pitch = -17.0 * kDegToRad;
    ASSERT_GT(bank, gf_maxBankRad(ac.sizeCategory));
    ASSERT_LT(pitch, gf_maxNoseUpPitchRad(ac.sizeCategory));
    ac.bank = bank;
    ac.pitch = pitch;
    gf_checkPosition(ac);
    // A latitude of 90.5 goes over the pole. It comes back as 89.5 on the opposite meridian: 10 -
    // 180 = -170.
    EXPECT_DOUBLE_EQ(ac.lat, 89.5);
    EXPECT_DOUBLE_EQ(ac.lon, -170);
    EXPECT_NEAR(ac.heading, kTwoPi - 0.1, 1e-12);
    EXPECT_DOUBLE_EQ(ac.bank, bank);
    EXPECT_DOUBLE_EQ(ac.pitch, pitch);
    // Longitude -180 maps to 180 and a heading of 2π maps to 0. So the kept ranges are (-180, 180]
    // and [0, 2π).
    ac.lon = -180;
    ac.heading = kTwoPi;
    gf_checkPosition(ac);
    EXPECT_DOUBLE_EQ(ac.lon, 180);
    EXPECT_DOUBLE_EQ(ac.heading, 0);
    ac.altitude = NAN;
    // A non-finite altitude is not clamped; it throws. Category 9 lies outside the tables, so the
    // limit lookup throws out_of_range.
    EXPECT_THROW(gf_checkPosition(ac), std::runtime_error);
    EXPECT_THROW(gf_maxBankRad(9), std::out_of_range);
}

// Both reports are overdue. The reached point is dropped, the next one is asserted due at kNow,
// and its 0.1 degree gap is spread over kMinSegmentTicks steps.
TEST_F(Stepping, AReportDueInThePastIsFlownInTwentyFiveTicks) {
    LiveAc ac = lf_aircraft(SizeCategory::Large, lf_point(47, 8, 5000, 250, kNow - 6000));
    ac.path.push_back(lf_point(47.1, 8, 5000, 250, kNow - 5000));
    lf_nextPathPoint(ac);
    ASSERT_EQ(ac.path.size(), 1u);
    EXPECT_EQ(ac.path.front().dueTick, kNow);
    EXPECT_NEAR(ac.latStep, 0.1 / kMinSegmentTicks, 1e-12);
}

// Airborne aircraft skip a standing point, leaving only the point after the hover. A rotorcraft
// keeps the hover as its next point.
TEST_F(Stepping, AirborneAircraftSkipStandingPointsAndHelicoptersDoNot) {
    for (const auto category : {SizeCategory::Large, SizeCategory::Rotorcraft}) {
        LiveAc ac = lf_aircraft(category, lf_point(47, 8, 2000, 100, kNow));
        PathPoint hover = lf_point(47.01, 8, 2000, 0, kNow + 1000);
        hover.standing = true;
        ac.path.push_back(hover);
        ac.path.push_back(lf_point(47.02, 8, 2000, 100, kNow + 2000));
        lf_nextPathPoint(ac);
        ASSERT_EQ(ac.path.size(), category == SizeCategory::Rotorcraft ? 2u : 1u);
        EXPECT_EQ(ac.path.front().standing, category == SizeCategory::Rotorcraft);
    }
}

// Follows means altitudeStep = clamp((next - aircraft) / dt, ±maxClimbStep); otherwise the step is
// 0. For example, "reports descend" gives (1000 - 1500) / 1000 = -0.5 ft per tick, inside ±0.6.
// "Steeply" gives -1300 / 1000 = -1.3, clamped to -0.6.
TEST_F(Stepping, ALowAircraftWithoutLandingSinksOnlyWithItsReports) {
    struct Case {
        const char* what;
        double aircraftFt, frontFt, nextFt, nextFpm;
        bool follows;  // toward the next point, at most the category's climb; else it holds its height
    };
    const Case cases[] = {
        {"reports descend", 1500, 1500, 1000, -900, true},
        {"reports level, the aircraft above them", 1500, 1400, 1400, 0, false},
        {"reports climb slowly", 1500, 1500, 1550, 300, true},
        {"reports climb steeply", 1500, 1500, 2500, 2000, true},
        {"reports descend steeply", 1500, 1500, 200, -3000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LiveAc ac = lf_aircraft(SizeCategory::Large, lf_point(47, 8, c.frontFt, 200, kNow));
        ac.altitude = c.aircraftFt;
        ac.heightAboveGround = 500;
        PathPoint next = lf_point(47.01, 8, c.nextFt, 200, kNow + 1000);
        next.verticalSpeed = c.nextFpm;
        ac.path.push_back(next);
        lf_nextPathPoint(ac);
        // dt is taken from the front point's due tick after lf_nextPathPoint, so any re-timing of
        // it is already included.
        const double dt = ac.path.front().dueTick - kNow;
        const double most = ac.maxClimbStep;
        EXPECT_NEAR(ac.altitudeStep, c.follows ? std::clamp((c.nextFt - c.aircraftFt) / dt, -most, most) : 0.0, 1e-9);
    }
}

TEST_F(Stepping, MadeUpDescentIsAtLeast601FeetPerMinuteAndFollowsTheQnh) {
    LiveAc ac = lf_aircraft(SizeCategory::Large, lf_point(47, 8, 1500, 140, kNow));
    ac.path.push_back(lf_point(47.01, 8, 1500, 140, kNow + 1000));
    ac.heightAboveGround = 800;
    // Level reports: 800 ft above the ground gives the minimum made-up rate, and 50 ft gives the
    // low rate.
    EXPECT_DOUBLE_EQ(lf_madeUpDescent(ac), kMadeUpDescentMinFpm);
    ac.heightAboveGround = 50;
    EXPECT_DOUBLE_EQ(lf_madeUpDescent(ac), kMadeUpDescentLowFpm);
    ac.heightAboveGround = 800;
    ac.path[0].verticalSpeed = ac.path[1].verticalSpeed = -700;
    // With reports at -700 fpm and QNH 1020, the descent is 6 fpm steeper per hPa above 1013: -700
    // - 7 × 6 = -742.
    currentQnh.store(1020);
    EXPECT_DOUBLE_EQ(lf_madeUpDescent(ac), -700 - 7 * 6.0);
    currentQnh.store(1013);

    // Landing, reported level below 1000 ft: it still descends at the made-up rate.
    ac.path[0].verticalSpeed = ac.path[1].verticalSpeed = 0;
    ac.landing = true;
    lf_nextPathPoint(ac);
    // Landing ignores the level reports. The step is the per-minute rate over 6000 ticks, since
    // 100 ticks make a second.
    EXPECT_DOUBLE_EQ(ac.altitudeStep, kMadeUpDescentMinFpm / 6000);
}

TEST_F(Stepping, AboveStandardQnhTheApproachUsesTheMadeUpDescentEvenWithAParkAirport) {
    // The park airport's third field, 400, is the height the standard-QNH approach aims at. The
    // QNH 1013 case checks a step of (400 - 600) / dt.
    gf_setTrafficParkAirport(ParkAirportPlace{"TEST", {47, 8}, 400, ""});
    for (const int qnh : {1013, 1025}) {
        currentQnh.store(qnh);
        LiveAc ac = lf_aircraft(SizeCategory::Large, lf_point(47, 8.02, 600, 140, kNow));
        ac.path.push_back(lf_point(47, 8.0, 0, 130, kNow + 1000, false));
        ac.heightAboveGround = 200;
        lf_nextPathPoint(ac);
        if (qnh == 1013)
            EXPECT_NEAR(ac.altitudeStep, (400.0 - 600.0) / (ac.path.front().dueTick - kNow), 1e-9);
        else
            EXPECT_LE(ac.altitudeStep * 6000, kMadeUpDescentMinFpm);
        // Either way, the approach toward a ground point lowers the gear.
        EXPECT_TRUE(has(kClientGearSet, 1));
    }
    // The park airport is shared state, so it is cleared for the tests after this one.
    gf_setTrafficParkAirport(std::nullopt);
}

// One expected starting configuration. Lights are given in the order of lightEvents, and a value
// of -1 means that event must not be sent at all.
struct StartRow {
    const char* what;
    SizeCategory category;
    bool airborne;
    LiveAcPhase phase;
    std::vector<uint32_t> lights;  // nav, beacon, landing, taxi, strobes, logo, cabin
    int throttle;                  // THROTTLE_SET value, -1 none
    int flaps;                     // FLAPS_SET value, -1 none
    bool spoilers;
};

TEST_F(Stepping, ActivationPutsTheObjectIntoItsStartingConfiguration) {
    // With nav lights off while parked, the parked row expects nav light 0.
    NAV_LIGHTS_WHILE_PARKED.value.store(false);
    const std::vector<StartRow> rows = {
        {"airborne low", SizeCategory::Large, true, LiveAcPhase::flying, {1, 1, 1, 0, 1, 1, 1}, -1, -1, true},
        {"taxiing", SizeCategory::Large, false, LiveAcPhase::taxi, {1, 1, 0, 1, 0, 1, 1}, 0, 3072, true},
        {"parked", SizeCategory::Large, false, LiveAcPhase::parked, {0, 0, 0, 0, 0, 1, 1}, 0, 0, true},
        {"helicopter on the ground", SizeCategory::Rotorcraft, false, LiveAcPhase::taxi, {1, 1, 0, 1, 0, 1, 1},
         16383, -1, false},
    };
    for (const StartRow& row : rows) {
        SCOPED_TRACE(row.what);
        // The queues are cleared per row, so has() and hasAny() see only this row's activation.
        gf_resetSimQueues();
        LiveAc ac = lf_aircraft(row.category, lf_point(47, 8, row.airborne ? 5000 : 0, 0, kNow, row.airborne));
        ac.status = LiveAcStatus::adding2sim;
        ac.setPhase(row.phase);
        ac.heightAboveGround = row.airborne ? 4600 : 0;
        lf_activateLiveAc(ac);
        EXPECT_EQ(ac.status, LiveAcStatus::active);
        const uint32_t lightEvents[7] = {kClientNavLightsSet, kClientBeaconLightsSet, kClientLandingLightsSet,
                                         kClientTaxiLightsSet, kClientStrobesSet,      kClientLogoLightsSet,
                                         kClientCabinLightsSet};
        for (size_t i = 0; i < 7; ++i) EXPECT_TRUE(has(lightEvents[i], row.lights[i])) << "light " << i;
        EXPECT_EQ(hasAny(kClientSpoilersSet), row.spoilers);
        if (row.throttle >= 0) {
            EXPECT_TRUE(has(kClientThrottleSet, static_cast<uint32_t>(row.throttle)));
        } else {
            EXPECT_FALSE(hasAny(kClientThrottleSet));
        }
        if (row.flaps >= 0) {
            EXPECT_TRUE(has(kClientFlapsSet, static_cast<uint32_t>(row.flaps)));
        } else {
            EXPECT_FALSE(hasAny(kClientFlapsSet));
        }
        // Engines are shut down on a parked activation, and auto-started in every other phase.
        EXPECT_TRUE(hasAny(row.phase == LiveAcPhase::parked ? kClientEngineAutoShutdown : kClientEngineAutoStart));
    }
}

TEST_F(Stepping, AQueueOfMoreThan200PointsRemovesTheAircraft) {
    LiveAc ac = lf_aircraft(SizeCategory::Large, lf_point(47, 8, 5000, 250, kNow));
    // 201 queued points plus the current one. One more decoded report then removes the aircraft
    // instead of growing the queue.
    for (uint32_t i = 1; i <= 201; ++i) ac.path.push_back(lf_point(47 + i * 0.01, 8, 5000, 250, kNow + i * 200));
    decodeExisting(ac, lf_point(50, 8, 5000, 250, kNow + 50000));
    EXPECT_EQ(ac.status, LiveAcStatus::removingfromsim);
    // The removal is queued exactly once, under the aircraft's simulator object id 200.
    ASSERT_EQ(liveTraffic.removalIds.size(), 1u);
    EXPECT_EQ(liveTraffic.removalIds.front(), 200u);
}

struct SameRow {
    const char* what;
    double dLat;      // degrees from the last point
    double gs, lastGs;
    bool airborne, onGround, takeOffRoll;
    bool accepted, standing;
};

// Accepted reports near the last point stand still. Airborne and take-off-roll reports there are
// refused. Farther reports are refused only after a roll of 60 kt ends in a stop, while a stop
// after taxiing is taken as moving.
TEST_F(Stepping, AReportOnOrNearTheLastPointStandsOrIsRefused) {
    const std::vector<SameRow> rows = {
        {"on it, on the ground", 0, 0, 0, false, true, false, true, true},
        {"on it, airborne", 0, 0, 0, true, false, false, false, true},
        {"on it, rolling fast", 0, 10, 40, false, true, true, false, true},
        {"near it, taxiing", 0.0001, 5, 5, false, true, false, true, true},
        {"near it, flying", 0.0001, 250, 250, true, false, false, false, false},
        {"near it, on a fast roll", 0.0001, 60, 60, false, true, true, false, false},
        {"farther, moving", 0.01, 20, 20, false, true, false, true, false},
        {"farther, stopped after 60 kt on a roll", 0.01, 0, 60, false, true, true, false, false},
        {"farther, stopped after taxiing", 0.01, 0, 20, false, true, false, true, false},
    };
    for (const SameRow& row : rows) {
        SCOPED_TRACE(row.what);
        LiveAc ac = lf_aircraft(SizeCategory::Large, lf_point(47, 8, 0, row.lastGs, kNow, false));
        ac.onGround = row.onGround;
        ac.takeOffRoll = row.takeOffRoll;
        PathPoint p = lf_point(47 + row.dLat, 8, row.airborne ? 1000 : 0, row.gs, kNow + 500, row.airborne);
        EXPECT_EQ(lf_checkSamePosition(ac, p), row.accepted);
        if (row.accepted) {
            EXPECT_EQ(p.standing, row.standing);
        }
        if (row.accepted && row.standing) {
            EXPECT_EQ(p.groundSpeed, 0.0);
            // A report near the last point becomes a copy of it: its place and
            // its due tick (which the queue then raises past the last one's).
            EXPECT_EQ(p.lat, 47.0);
            // 0.0001 degrees of latitude is about 11 m. Such a report takes the last point's due
            // tick kNow, while a report on the exact spot keeps its own kNow + 500.
            EXPECT_EQ(p.dueTick, row.dLat == 0 ? kNow + 500 : kNow);
        }
    }
    // A helicopter's report is always taken.
    LiveAc heli = lf_aircraft(SizeCategory::Rotorcraft, lf_point(47, 8, 1000, 0, kNow));
    PathPoint hover = lf_point(47, 8, 1000, 0, kNow + 500);
    EXPECT_TRUE(lf_checkSamePosition(heli, hover));
    EXPECT_TRUE(hover.standing);
}

TEST_F(Stepping, ATaxiingAircraftWithoutReportsWaitsAloneAndGoesBesideAnother) {
    // One minute is the longest wait, which is 6000 ticks.
    MAX_HOLDING_MINUTES.value.store(1);
    LiveAc ac = lf_aircraft(SizeCategory::Large, lf_point(47, 8, 0, 10, kNow, false));
    ac.onGround = true;
    ac.setPhase(LiveAcPhase::taxi);
    liveTraffic.liveAircraft.push_back(ac);
    // alone is used only before other is pushed back, since that push_back may move the vector's
    // elements.
    LiveAc& alone = liveTraffic.liveAircraft.back();
    EXPECT_TRUE(lf_whenPathRunsDry(alone));
    EXPECT_TRUE(alone.holding);
    ASSERT_EQ(alone.path.size(), 2u);
    EXPECT_TRUE(alone.path.back().standing);
    // An aircraft waiting alone is extended by a standing point 3 s (300 ticks) ahead, and holding
    // is set.
    EXPECT_EQ(alone.path.back().dueTick, kNow + 300);
    // After the longest wait it goes.
    trafficTick.store(kNow + 6001);
    // Shrinking to the current point alone makes the path dry again for the next call.
    alone.path.resize(1);
    EXPECT_FALSE(lf_whenPathRunsDry(alone));

    // Beside another taxiing aircraft (within 1.2 x both half spans) it goes at once.
    trafficTick.store(kNow);
    // other sits 0.0002 degrees north, which the check takes as within 1.2 × both half spans of
    // 0.01 each.
    LiveAc other = lf_aircraft(SizeCategory::Large, lf_point(47.0002, 8, 0, 0, kNow, false));
    other.lat = 47.0002;
    other.onGround = true;
    other.setPhase(LiveAcPhase::taxi);
    other.id = 40002;
    liveTraffic.liveAircraft.push_back(other);
    // front() is the first aircraft. Its holding flag and path are reset so that only the
    // neighbour decides the result.
    LiveAc& beside = liveTraffic.liveAircraft.front();
    beside.holding = false;
    beside.path.resize(1);
    EXPECT_FALSE(lf_whenPathRunsDry(beside));
    // The holding limit is shared state, so it is put back to its default.
    MAX_HOLDING_MINUTES.value.store(MAX_HOLDING_MINUTES.defaultValue);
}

TEST_F(Stepping, AParkedAircraftWhoseReportsStopKeepsAPointSevenDaysLater) {
    LiveAc ac = lf_aircraft(SizeCategory::Large, lf_point(47, 8, 0, 0, kNow, false));
    ac.onGround = true;
    ac.setPhase(LiveAcPhase::parked);
    EXPECT_TRUE(lf_whenPathRunsDry(ac));
    ASSERT_EQ(ac.path.size(), 2u);
    EXPECT_TRUE(ac.path.back().standing);
    // 604800 s in a week × 100 ticks per second. extendCount records the one extension.
    EXPECT_EQ(ac.path.back().dueTick, kNow + 604800u * 100u);
    EXPECT_EQ(ac.extendCount, 1);
}

// An exception while stepping: the object is removed once, and the record
// goes with the simulator's removal report.
TEST(LiveUpdate, AnExceptionWhileSteppingRemovesTheObjectOnceAndLeavesNothing) {
    const LatLon centre{47.0, 8.0};
    // Two ways to make the next step fail: a category outside every table, and a NaN latitude
    // step.
    for (const char* fault : {"category", "not finite"}) {
        SCOPED_TRACE(fault);
        // A harness centred on the flight's path, with a radius of 20 around it.
        test::TrafficHarness h(centre, 20.0);
        rtstandin::Flight f;
        f.id = 40100;
        f.callsign = "EXC1";
        f.type = "A320";
        f.registration = "D-AEXC";
        f.points.push_back({46.9, 8.0, 5000, 250, false, 0});
        f.points.push_back({47.0, 8.0, 5000, 250, false, 0});
        for (const auto& e : rtstandin::generateFlight(f, 1.7e9)) h.addTraffic(e.offset, e.datagram);
        LiveAc* ac = nullptr;
        // Every report in, the aircraft flying 30 s behind them.
        for (int i = 0; i < 20000 && (h.trafficLeft() || !(ac && ac->status == LiveAcStatus::active)); ++i) {
            h.run(1);
            ac = gf_findLiveAc(40100);
        }
        ASSERT_TRUE(ac && ac->status == LiveAcStatus::active);
        const uint32_t object = ac->objectId;
        // The fault is injected only after activation, so it hits stepping and not creation.
        if (std::string(fault) == "category")
            ac->sizeCategory = 9;  // outside every table: the next step throws
        else
            ac->latStep = NAN;
        bool finite = true;
        // Checked after every tick, so even a single NaN position sent to the simulator before the
        // removal fails the test.
        h.afterTick = [&] {
            for (const auto& [id, o] : h.sim.objects) finite &= std::isfinite(o.lat) && std::isfinite(o.lon);
        };
        h.run(2000);
        EXPECT_TRUE(finite);
        EXPECT_EQ(h.sim.objects.count(object), 0u);
        EXPECT_EQ(h.sim.removalTicks.size(), 1u);
        // The hook is dropped before draining the harness. The removal count must stay 1 through
        // it, so the record leaves without a second removal.
        h.afterTick = nullptr;
        EXPECT_TRUE(h.runUntilEmpty(20000));
        EXPECT_EQ(h.sim.removalTicks.size(), 1u);
        // front() is only read when violations is not empty, because the message is built only on
        // failure.
        EXPECT_TRUE(h.violations.empty()) << h.violations.front();
    }
}

}  // namespace
}  // namespace vorn
