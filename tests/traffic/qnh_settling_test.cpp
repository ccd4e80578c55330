// How the QNH correction an airborne aircraft flies moves toward the one its
// next point was reported under: gradually, and never against the way its
// reports climb or descend; and in the harness, a QNH that falls and then
// rises while aircraft climb, descend and cruise.
#include <cmath>
#include <map>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/atmosphere.h"
#include "support/traffic_harness.h"
#include "traffic/live_aircraft.h"
#include "traffic/live_traffic.h"
#include "traffic/movement_watch.h"
#include "traffic/qnh_settling.h"
#include "traffic/udp_readers.h"

namespace vorn {
namespace {

// Ten seconds to the next point.
constexpr double kTicks = 1000.0;
constexpr double kTicksPerMinute = 6000.0;
// The most the correction moves over kTicks (ft).
constexpr double kMost = kQnhSettleFpm * kTicks / kTicksPerMinute;
constexpr double kPressureFt = 5000.0;

PathPoint lf_point(double pressureFt, double correctionFt, double fpm, bool airborne = true) {
    PathPoint p;
    p.altitude = airborne ? pressureFt + correctionFt : 0.0;
    p.qnhCorrectionFt = airborne ? correctionFt : 0.0;
    p.verticalSpeed = fpm;
    p.airborne = airborne;
    return p;
}

TEST(QnhSettling, TheCorrectionMovesGraduallyAndNeverAgainstTheReportedClimbOrDescent) {
    const double high = gf_qnhCorrectionFt(1035), low = gf_qnhCorrectionFt(1002);
    struct Row {
        const char* what;
        double flown;         // the front point's correction (ft)
        double next;          // the next point's own correction (ft)
        double wayFt;         // the next point's pressure altitude less the front's
        double fpm;           // the next point's reported vertical speed
        double reached;       // the correction the next point gets (ft)
        bool nextAirborne;
    };
    const Row rows[] = {
        {"descending 1000 ft/min, the QNH rises: at the settling rate", 0, high, -166.7, -1000, kMost, true},
        {"descending 300 ft/min: half the way down", 0, high, -50, -300, 25, true},
        {"level way, descending reports: not against them", 0, high, 0, -800, 0, true},
        {"climbing 1000 ft/min, the QNH falls", 0, low, 166.7, 1000, -kMost, true},
        {"descending, the QNH falls: with the descent at the settling rate", 0, low, -166.7, -1000, -kMost, true},
        {"level cruise", 0, high, 0, 0, kMost, true},
        {"the last of the change", high - 20, high, -166.7, -1000, high, true},
        {"a QNH that went back down while settling", 300, 0, -166.7, -1000, 300 - kMost, true},
        {"touchdown ahead: nothing to settle", 0, high, -166.7, -1000, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const PathPoint front = lf_point(kPressureFt, row.flown, row.fpm);
        LiveAc ac(front, AircraftData{}, 0.0);
        ac.altitude = front.altitude;
        PathPoint next = lf_point(kPressureFt + row.wayFt, row.next, row.fpm, row.nextAirborne);
        gf_settleQnhCorrection(ac, next, kTicks);
        EXPECT_NEAR(next.qnhCorrectionFt, row.reached, 1e-9);
        if (!row.nextAirborne) continue;
        EXPECT_NEAR(next.altitude, kPressureFt + row.wayFt + row.reached, 1e-9);
        // The aircraft goes the way its reports go, or stays level with level reports.
        const double move = next.altitude - ac.altitude;
        if (std::fabs(row.fpm) >= kQnhTrendFpm) {
            EXPECT_GE(move * row.fpm, 0.0);
        }
    }
}

// A front passes: the QNH falls from standard to 990 hPa a minute in, and
// rises to 1030 hPa four minutes in. Every aircraft keeps to its reported
// climb, descent or level (the harness's per-tick checks) and flies the last
// QNH's correction before its reports end.
TEST(QnhSettling, AQnhThatChangesInFlightNeverTurnsAClimbOrDescentAround) {
    const LatLon reference{47.1, 8.0};
    test::TrafficHarness h(reference, 60.0);
    test::MovementWatch watch(h, std::nullopt);
    watch.feed(test::lf_flights("flight 700001 CLB1 A320 D-AQNA LSZH EDDF\n"
                                "at 47.0 7.50 3000 250 air\nat 47.0 8.50 20000 300 air\n"
                                "flight 700002 DES1 B738 D-AQNB EDDF LSZH\n"
                                "at 47.1 8.50 20000 300 air\nat 47.1 7.50 3000 250 air\n"
                                "flight 700003 LVL1 A320 D-AQNC LIRF EDDH\n"
                                "at 47.2 7.00 30000 450 air\nat 47.2 9.00 30000 450 air\n"));
    constexpr int kLastQnh = 1030;
    h.addTraffic(60.0, "{\"QNH\":990}");
    h.addTraffic(240.0, fmt::format("{{\"QNH\":{}}}", kLastQnh));
    // The correction each aircraft flew on its last reported point.
    std::map<std::string, double> lastFlown;
    h.afterTick = [&, inner = h.afterTick] {
        inner();
        for (const LiveAc& ac : liveTraffic.liveAircraft)
            if (ac.status == LiveAcStatus::active && ac.extendCount < 1 && !ac.path.empty())
                lastFlown[ac.callsign] = ac.path.front().qnhCorrectionFt;
    };
    test::lf_playOut(h, 200000);
    EXPECT_TRUE(watch.faults.empty()) << watch.faults.front();
    EXPECT_EQ(currentQnh.load(), kLastQnh);
    ASSERT_EQ(lastFlown.size(), 3u);
    for (const auto& [callsign, flown] : lastFlown) EXPECT_DOUBLE_EQ(flown, gf_qnhCorrectionFt(kLastQnh)) << callsign;
}

}  // namespace
}  // namespace vorn
