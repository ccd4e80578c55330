// Recorded arrivals replayed through the harness with the simulator's ground
// at the arrival field: away from a park airport an arrival follows its
// reports down, touches down, rolls out and leaves, and one taxiing when first
// reported is not created; at the park airport it parks on a stand, touching
// down where its reports reach the field. A departure first reported on its
// take-off roll still takes off. With the QNH arriving in flight the aircraft
// settles to it gradually, never against its reported descent.
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/atmosphere.h"
#include "core/settings.h"
#include "simlink/sim_state.h"
#include "support/files.h"
#include "support/traffic_harness.h"
#include "traffic/movement_watch.h"
#include "traffic/live_aircraft.h"
#include "traffic/live_traffic.h"
#include "traffic/path_points.h"
#include "traffic/qnh_settling.h"
#include "traffic/udp_readers.h"

namespace vorn {
namespace {

using test::kSecondsPerTick;
using test::MovementWatch;
using test::TrafficHarness;

// The aircraft flies its reports 30 s late, within this (ft).
constexpr double kReportedAltitudeFt = 150.0;
constexpr double kPlayedLateSeconds = 30.0;
// After touchdown it stays this close to the field (ft).
constexpr double kAboveFieldAfterTouchdownFt = 100.0;
// The removal follows the roll-out within this (s): the first made-up point
// and the pace of removals.
constexpr double kRemovalSlackSeconds = 5.0;

// How long the run of an arrival that parks goes on after its reports end
// (ticks): they end at the gate, 30 s after them it stands there.
constexpr uint32_t kParkedAfterReportsTicks = 7000;
// A QNH that arrives in flight is settled to this long after the 30 s its
// first corrected report waits, beyond the time its rate takes (s).
constexpr double kQnhSettleSlackSeconds = 10.0;
constexpr double kSecondsPerMinute = 60.0;

enum class Outcome { leaves, parks, notCreated, takesOff };

struct Arrival {
    const char* name;
    const char* script;
    double startSeconds;
    LatLon field;
    double fieldElevationFt;
    int qnh;
    // A fake park airport with its stands from there northward.
    std::optional<LatLon> parkAirport;
    Outcome outcome;
    // The script's QNH datagrams from this offset (s into the script) on;
    // before it the QNH is `qnh`. None: only `qnh`.
    std::optional<double> qnhDatagramsFrom;
    // The first report at or below the field (s into the script): the
    // touchdown comes no earlier than it is played.
    std::optional<double> reportsAtFieldSeconds;
};

// What one aircraft did, tick by tick.
struct Seen {
    std::optional<uint32_t> touchdownTick, removalTick, parkedTick, takeOffTick;
    bool rolledOutToLeave = false;
    double mostAboveField = -INFINITY;
    std::string firstFault;
    // The last tick at which the QNH correction it flew was settling.
    std::optional<uint32_t> settlingTick;
};

void lf_arrive(const Arrival& a) {
    SCOPED_TRACE(a.name);
    TrafficHarness h(a.field, 40.0);
    // The user aircraft stands on the field; the simulator's ground is there.
    h.sim.user.altitude = a.fieldElevationFt;
    h.sim.user.altAboveGround = 0;
    userAircraft = h.sim.user;
    userOnGround.store(true);
    h.sim.parkElevationFt = a.fieldElevationFt;
    if (a.parkAirport) h.park = std::make_unique<test::FakeParkAirport>(*a.parkAirport, a.fieldElevationFt);
    currentQnh.store(a.qnh);
    MAX_HOLDING_MINUTES.value.store(1);
    MovementWatch watch(h, a.fieldElevationFt);
    const auto entries = rtstandin::fromOffset(
        rtstandin::readScriptFile(test::sharedPath("fixtures/replay") / (std::string(a.script) + ".script")),
        a.startSeconds);
    std::optional<double> qnhFrom;
    if (a.qnhDatagramsFrom) qnhFrom = *a.qnhDatagramsFrom - a.startSeconds;
    watch.feed(entries, qnhFrom);

    // The QNH from each tick on at which it changed.
    std::map<uint32_t, int> qnhFromTick{{0, a.qnh}};
    const auto qnhAt = [&](double seconds) {
        return std::prev(qnhFromTick.upper_bound(static_cast<uint32_t>(std::max(seconds, 0.0) / kSecondsPerTick)))
            ->second;
    };
    std::map<uint32_t, Seen> seen;
    h.afterTick = [&, inner = h.afterTick] {
        inner();
        const uint32_t now = h.tick();
        if (currentQnh.load() != qnhFromTick.rbegin()->second) qnhFromTick[now] = currentQnh.load();
        for (const LiveAc& ac : liveTraffic.liveAircraft) {
            Seen& s = seen[ac.id];
            const auto note = [&](std::string what) {
                if (s.firstFault.empty()) s.firstFault = fmt::format("tick {}: {}", now, what);
            };
            if (ac.status == LiveAcStatus::removingfromsim && !s.removalTick) s.removalTick = now;
            if (ac.status != LiveAcStatus::active) continue;
            if (ac.phase == LiveAcPhase::parked && !s.parkedTick) s.parkedTick = now;
            if (ac.phase == LiveAcPhase::take_off && !s.takeOffTick) s.takeOffTick = now;
            s.rolledOutToLeave |= ac.leavesAfterRollOut;
            if (a.outcome == Outcome::takesOff) continue;
            if (ac.onGround && !s.touchdownTick) s.touchdownTick = now;
            if (s.touchdownTick) {
                s.mostAboveField = std::max(s.mostAboveField, ac.altitude - a.fieldElevationFt);
                continue;
            }
            if (ac.extendCount >= 1) continue;  // made-up points, not reports
            const double reportTime = now * kSecondsPerTick - kPlayedLateSeconds;
            const auto r = watch.reportedAt(ac.id, reportTime);
            if (!r) continue;
            // Its reports are corrected by the QNH known when they arrived.
            const int qnh = qnhAt(reportTime);
            if (!ac.path.empty() && ac.path.front().airborne &&
                ac.path.front().qnhCorrectionFt != gf_qnhCorrectionFt(qnh)) {
                s.settlingTick = now;
                continue;
            }
            const double reported = gf_qnhAltitudeFt(r->altitude, qnh);
            if (std::fabs(ac.altitude - reported) > kReportedAltitudeFt)
                note(fmt::format("at {:.0f} ft, reported {:.0f} ft 30 s earlier", ac.altitude, reported));
        }
    };
    if (a.outcome == Outcome::parks) {
        // A parked aircraft stays on its stand: played until its reports end.
        while (h.trafficLeft()) h.run(100);
        h.run(kParkedAfterReportsTicks);
        EXPECT_TRUE(h.violations.empty()) << h.violations.front();
    } else {
        test::lf_playOut(h, 400000);
    }
    EXPECT_TRUE(watch.faults.empty()) << watch.faults.front();
    if (a.outcome == Outcome::notCreated) {
        EXPECT_TRUE(watch.activeSince.empty());
    } else if (a.outcome == Outcome::takesOff) {
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_TRUE(seen.begin()->second.takeOffTick) << "no take-off";
        EXPECT_FALSE(seen.begin()->second.rolledOutToLeave);
    } else {
        ASSERT_EQ(seen.size(), 1u);
        const Seen& s = seen.begin()->second;
        EXPECT_FALSE(watch.activeSince.empty()) << "not created";
        EXPECT_EQ(s.firstFault, "");
        ASSERT_TRUE(s.touchdownTick) << "no touchdown";
        if (a.reportsAtFieldSeconds) {
            EXPECT_GE(*s.touchdownTick * kSecondsPerTick, *a.reportsAtFieldSeconds - a.startSeconds + kPlayedLateSeconds)
                << "touched down before its reports reached the field";
        }
        for (auto q = std::next(qnhFromTick.begin()); q != qnhFromTick.end(); ++q) {
            const double change = gf_qnhCorrectionFt(q->second) - gf_qnhCorrectionFt(std::prev(q)->second);
            const double settle =
                kPlayedLateSeconds + std::fabs(change) / kQnhSettleFpm * kSecondsPerMinute + kQnhSettleSlackSeconds;
            ASSERT_TRUE(s.settlingTick) << "the QNH of " << q->second << " hPa reached it at once";
            EXPECT_LE((*s.settlingTick - q->first) * kSecondsPerTick, settle) << "QNH " << q->second << " hPa";
        }
        if (a.outcome == Outcome::parks) {
            EXPECT_TRUE(s.parkedTick) << "did not park";
        } else {
            EXPECT_FALSE(s.parkedTick);
            EXPECT_LE(s.mostAboveField, kAboveFieldAfterTouchdownFt);
            ASSERT_TRUE(s.removalTick) << "not removed";
            EXPECT_LE((*s.removalTick - *s.touchdownTick) * kSecondsPerTick, kRollOutAwaySeconds + kRemovalSlackSeconds);
        }
    }
    userOnGround.store(false);
    currentQnh.store(kStandardQnhHpa);
    MAX_HOLDING_MINUTES.value.store(MAX_HOLDING_MINUTES.defaultValue);
}

TEST(ArrivalsAwayFromPark, RecordedArrivalsFollowTheirReportsDownAndLandOrPark) {
    const LatLon kmsp{44.8820, -93.2218};
    const LatLon lsmd{47.398601532, 8.648229599};
    const LatLon lszh{47.458056, 8.548056};
    // Where the arrival at Minneapolis stops at its gate.
    const LatLon kmspGate{44.880384, -93.209900};
    const Arrival arrivals[] = {
        {"KMSP without a park airport", "kmsp_arr_dal1812", 380.0, kmsp, 841.0, 1035, std::nullopt, Outcome::leaves,
         std::nullopt, std::nullopt},
        // Its reports reach the field at 225 ft pressure altitude (819 ft under the QNH).
        {"KMSP with a park airport", "kmsp_arr_dal1812", 380.0, kmsp, 841.0, 1035, kmspGate, Outcome::parks,
         std::nullopt, 616.43},
        // The program listens from just after the first QNH datagram: the
        // QNH stays standard until the second, 120 s in, while it descends.
        {"KMSP from 10,000 ft, the QNH two minutes late", "kmsp_arr_dal1812", 0.0, kmsp, 841.0, kStandardQnhHpa,
         std::nullopt, Outcome::leaves, 1.0, std::nullopt},
        {"KMSP from 10,000 ft to the park airport, the QNH two minutes late", "kmsp_arr_dal1812", 0.0, kmsp, 841.0,
         kStandardQnhHpa, kmspGate, Outcome::parks, 1.0, 616.43},
        {"KMSP taxiing when first reported", "kmsp_arr_dal1812", 650.0, kmsp, 841.0, 1035, std::nullopt,
         Outcome::notCreated, std::nullopt, std::nullopt},
        {"departure first reported on its take-off roll", "lszh_dep_aee5zh", 667.0, lszh, 1417.0, 1007, std::nullopt,
         Outcome::takesOff, std::nullopt, std::nullopt},
        {"helicopter to its base", "heli_rega1_zurich", 0.0, lsmd, 1470.0, kStandardQnhHpa, std::nullopt,
         Outcome::leaves, std::nullopt, std::nullopt},
    };
    for (const Arrival& a : arrivals) lf_arrive(a);
}

}  // namespace
}  // namespace vorn
