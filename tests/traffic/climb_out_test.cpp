// Departures whose reports stop while they climb, played by a main loop that
// keeps its pace, one that wakes too seldom, and one that misses wakes in
// bursts: checked after every tick, each climbs with its reports, never comes
// down toward the field, and is removed once its made-up points are flown.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/atmosphere.h"
#include "core/settings.h"
#include "simlink/sim_state.h"
#include "support/files.h"
#include "support/traffic_harness.h"
#include "traffic/incoming_traffic.h"
#include "traffic/live_aircraft.h"
#include "traffic/live_lookups.h"
#include "traffic/live_traffic.h"
#include "traffic/movement_watch.h"
#include "traffic/udp_readers.h"

namespace vorn {
namespace {

using test::kSecondsPerTick;
using test::TrafficHarness;

// In the air the height never falls more than this (ft) below the highest it reached.
constexpr double kSinkFt = 50.0;
// Reports of a straight climb are taken 450 m apart: at most this far apart (s) at these speeds.
constexpr double kStraightReportSeconds = 6.0;
// Ticks enough for the reports, the play delay, the made-up points and the
// removal, even at the slow loop's pace; far less than an aircraft holding
// on the ground would take (MAX_HOLDING_MINUTES).
constexpr uint32_t kPlayOutTicks = 40000;
constexpr uint32_t kBurstEveryTicks = 50;
constexpr double kBurstLateSeconds = 0.3;
constexpr double kSlowWakesPerSecond = 70.0;

struct Loop {
    const char* name;
    std::function<double(uint32_t)> wallSeconds;
};

const Loop kLoops[] = {
    {"a loop that keeps its pace", [](uint32_t t) { return t * kSecondsPerTick; }},
    {"a loop that wakes 70 times a second", [](uint32_t t) { return t / kSlowWakesPerSecond; }},
    {"a loop that wakes 300 ms late every 50 ticks",
     [](uint32_t t) { return t * kSecondsPerTick + (t / kBurstEveryTicks) * kBurstLateSeconds; }},
};

struct Departure {
    const char* name;
    uint32_t id;
    std::vector<rtstandin::ScriptEntry> entries;
    LatLon field;
    double fieldElevationFt;
    int qnh;
    bool parkAirport;  // ground reports mirrored there
    // Its first report played lies above the field: in the air from the start.
    bool bornInTheAir = false;
};

// The recorded Zurich departure from the end of its take-off roll, played from
// a second of the recording on: no park airport, so its first report played
// is taken for one in the air. At its lift-off it is reported at the field's
// pressure altitude: corrected for the QNH, 1,411 ft, under the field's
// 1,416 ft, and 25 ft steps above it. The user aircraft stands at the
// airport; the recording ends 970 ft above the field, climbing at 3,200 ft/min.
Departure lf_zurich(double startSeconds, const char* name, bool bornInTheAir) {
    const auto all = rtstandin::readScriptFile(test::sharedPath("fixtures/replay/lszh_dep_aee5zh.script"));
    std::vector<rtstandin::ScriptEntry> entries;
    for (const auto& e : rtstandin::fromOffset(all, startSeconds))
        if (!e.isQnh()) entries.push_back(e);
    return {name, 4624610, entries, {47.4582, 8.5555}, 1416.0, 1007, false, bornInTheAir};
}

// A take-off roll at a park airport whose reports stop 600 ft above the field.
Departure lf_fromParkAirport() {
    const auto entries = test::lf_flights("flight 500101 EZY31 A320 G-EZAB LSZH EGLL\n"
                                          "at 47.0 8.0300 400 15 ground\n"
                                          "at 47.0 8.0050 400 50 ground\n"
                                          "at 47.0 7.9700 400 150 ground\n"
                                          "at 47.0 7.9600 450 160 air\n"
                                          "at 47.0 7.9300 1000 170 air\n");
    return {"a take-off at the park airport", 500101, entries, {47.0, 8.0}, 400.0, 1013, true};
}

void lf_climbsAway(const Departure& d, const Loop& loop) {
    SCOPED_TRACE(fmt::format("{}, {}", d.name, loop.name));
    TrafficHarness h(d.field, 10.0);
    h.wallSeconds = loop.wallSeconds;
    h.sim.parkElevationFt = d.fieldElevationFt;
    if (d.parkAirport) h.park = std::make_unique<test::FakeParkAirport>(d.field, d.fieldElevationFt);
    h.sim.user.altitude = d.fieldElevationFt;
    h.sim.user.altAboveGround = 0;
    userAircraft = h.sim.user;
    userOnGround.store(true);
    currentQnh.store(d.qnh);
    struct Restore {
        ~Restore() {
            userOnGround.store(false);
            currentQnh.store(kStandardQnhHpa);
        }
    } restore;
    test::MovementWatch watch(h, d.parkAirport ? std::optional<double>(d.fieldElevationFt) : std::nullopt);
    watch.feed(d.entries);
    std::vector<std::string> faults;
    std::optional<double> highest;
    bool airborne = false;
    h.afterTick = [&, inner = h.afterTick] {
        inner();
        const LiveAc* ac = gf_findLiveAc(d.id);
        if (!ac || ac->status != LiveAcStatus::active) return;
        const auto fault = [&](const std::string& what) {
            if (faults.size() < 10) faults.push_back(fmt::format("tick {}: {}", h.tick(), what));
        };
        // Off the ground and clear of the field: lifted off. (The recorded
        // departure is created at its first report in the air, under the
        // field's elevation: the simulator holds it on the ground until it takes off.)
        airborne |= d.bornInTheAir || (!ac->onGround && ac->altitude > d.fieldElevationFt + kSinkFt);
        if (!airborne) return;  // still on its take-off roll
        if (ac->onGround) fault(fmt::format("on the ground at {:.1f} ft", ac->altitude));
        highest = std::max(highest.value_or(ac->altitude), ac->altitude);
        if (ac->altitude < *highest - kSinkFt)
            fault(fmt::format("down to {:.1f} ft from {:.1f} ft", ac->altitude, *highest));
    };
    test::lf_playOut(h, kPlayOutTicks);
    // The watch's other properties hold at the loop's own pace (a late loop
    // catches up on the ground with longer steps).
    if (&loop == &kLoops[0]) {
        EXPECT_TRUE(watch.faults.empty()) << watch.faults.front();
    }
    EXPECT_TRUE(faults.empty()) << faults.front();
    ASSERT_TRUE(highest.has_value()) << "never lifted off";
    // Up to its last reports (a straight climb's reports are taken 450 m apart).
    const auto late = watch.reportedAt(d.id, d.entries.back().offset - kStraightReportSeconds);
    ASSERT_TRUE(late.has_value());
    EXPECT_GE(*highest, gf_qnhAltitudeFt(late->altitude, d.qnh) - kSinkFt);
}

TEST(ClimbOut, ADepartureWhoseReportsStopWhileItClimbsNeverComesDownWhateverTheLoopsPace) {
    const Departure departures[] = {
        lf_zurich(680, "the recorded Zurich departure, first played under the field", false),
        // Its first report 20 ft above the field, the next one 25 ft lower.
        lf_zurich(684, "the recorded Zurich departure, first played just above the field", true),
        lf_fromParkAirport(),
    };
    for (const Departure& d : departures)
        for (const Loop& loop : kLoops) lf_climbsAway(d, loop);
}

}  // namespace
}  // namespace vorn
