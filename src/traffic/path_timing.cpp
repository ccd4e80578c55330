// The timing of path points: the driver's tick, ticks from distance and
// speed, and the re-timing of the next point within its bounds.
#include "traffic/path_points.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <gsl/narrow>

#include "core/geometry.h"
#include "traffic/flight_movement.h"
#include "traffic/incoming_traffic.h"

namespace vorn {
namespace {

constexpr double kStandingSegmentKt = 1.0;
constexpr double kLandingDefaultKt = 100.0;

}  // namespace

double lf_bearing(const PathPoint& from, const PathPoint& to) {
    return gf_initialBearing({from.lat, from.lon}, {to.lat, to.lon});
}

double lf_distance(const PathPoint& a, const PathPoint& b) { return gf_distanceNm(a.lat, a.lon, b.lat, b.lon); }

uint32_t gf_tickNow() { return trafficTick.load(std::memory_order_relaxed); }

int32_t gf_ticksToPoint(const PathPoint& p) { return std::max(gf_ticksSince(p.dueTick, gf_tickNow()), kMinSegmentTicks); }

int32_t gf_ticksFor(double distanceNm, double speedKt) {
    if (!(speedKt > 0) || !std::isfinite(speedKt) || !std::isfinite(distanceNm)) return kMinSegmentTicks;
    const double ticks = std::round(distanceNm * kTicksPerHour / speedKt);
    if (!(std::fabs(ticks) < static_cast<double>(std::numeric_limits<int32_t>::max()))) throw gsl::narrowing_error{};
    return gsl::narrow<int32_t>(ticks);
}

bool gf_samePlace(const PathPoint& a, const PathPoint& b) {
    return gf_samePlace(LatLon{a.lat, a.lon}, LatLon{b.lat, b.lon});
}

void gf_resetRetimeBounds(LiveAc& ac) {
    ac.maxAdvanceTicks = kRetimeBoundTicks;
    ac.maxDelayTicks = ac.takeOffRoll ? kRetimeTakeOffDelayTicks : kRetimeBoundTicks;
}

void gf_lowerRetimeBounds(LiveAc& ac) {
    ac.maxAdvanceTicks = std::max(ac.maxAdvanceTicks - kRetimeBoundDropTicks, kRetimeBoundFloorTicks);
    ac.maxDelayTicks = std::max(ac.maxDelayTicks - kRetimeBoundDropTicks, kRetimeBoundFloorTicks);
}

double lf_segmentSpeed(const PathPoint& f, const PathPoint& n) {
    if (f.groundSpeed == 0 && n.groundSpeed == 0) {
        const int32_t ticks = std::max(gf_ticksSince(n.dueTick, f.dueTick), kMinSegmentTicks);
        return std::max(lf_distance(f, n) * kTicksPerHour / ticks, kStandingSegmentKt);
    }
    return (f.groundSpeed + n.groundSpeed) / 2;
}

void lf_retimeNextPoint(LiveAc& ac, int32_t ticks) {
    if (ac.path.size() < 2) return;
    PathPoint& n = ac.path[1];
    const uint32_t now = gf_tickNow();
    int32_t fromNow = ticks;
    if (ac.extendCount < 1) {
        // Held within [due - advance, due + delay] of the report's own due tick.
        const int32_t reportFromNow = gf_ticksSince(n.dueTick, now);
        fromNow = std::clamp<int64_t>(fromNow, static_cast<int64_t>(reportFromNow) - ac.maxAdvanceTicks,
                                      static_cast<int64_t>(reportFromNow) + ac.maxDelayTicks);
    }
    n.dueTick = now + static_cast<uint32_t>(std::max(fromNow, 0));
}

void lf_retimeNextPointAir(LiveAc& ac) {
    if (ac.path.size() < 2) return;
    const PathPoint& f = ac.path[0];
    const PathPoint& n = ac.path[1];
    if (n.standing) {
        if (gf_isRotorcraft(ac)) {
            const int32_t spacing = std::max(gf_ticksSince(n.dueTick, f.dueTick), kMinSegmentTicks);
            const int32_t fromNow = gf_ticksSince(f.dueTick + static_cast<uint32_t>(spacing), gf_tickNow());
            lf_retimeNextPoint(ac, std::max(fromNow, kMinSegmentTicks));
        }
        return;
    }
    double speed = 0;
    if (ac.landing && !n.airborne)
        speed = f.groundSpeed > 0 ? f.groundSpeed : kLandingDefaultKt;
    else
        speed = lf_segmentSpeed(f, n);
    lf_retimeNextPoint(ac, std::max(gf_ticksFor(lf_distance(f, n), speed), kMinSegmentTicks));
}

void lf_endExtension(LiveAc& ac) {
    ac.extendCount = 0;
    gf_resetRetimeBounds(ac);
}

}  // namespace vorn
