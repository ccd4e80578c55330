#include "traffic/movement_seam.h"

#include <algorithm>
#include <cmath>

#include <limits>

#include <gsl/narrow>

#include "traffic/incoming_traffic.h"

namespace vorn {

int32_t gf_ticksFor(double distanceNm, double speedKt) {
    const double ticks = std::round(distanceNm * kTicksPerHour / speedKt);
    if (!(ticks >= std::numeric_limits<int32_t>::min() && ticks <= std::numeric_limits<int32_t>::max()))
        throw gsl::narrowing_error{};
    return static_cast<int32_t>(ticks);
}

double lf_segmentSpeed(const LiveAc& ac) {
    const PathPoint& f = ac.path[0];
    const PathPoint& n = ac.path[1];
    if (f.groundSpeed == 0 && n.groundSpeed == 0) {
        const double d = gf_distanceNm(f.lat, f.lon, n.lat, n.lon);
        const int32_t spacing = std::max(gf_ticksSince(n.dueTick, f.dueTick), kMinSegmentTicks);
        return std::max(d * kTicksPerHour / spacing, 1.0);
    }
    return (f.groundSpeed + n.groundSpeed) / 2.0;
}

void lf_retimeNextPoint(LiveAc& ac, int64_t ticks) {
    const uint32_t now = trafficTick.load(std::memory_order_relaxed);
    PathPoint& n = ac.path[1];
    // Offsets from now.
    int64_t due = ticks;
    if (ac.extendCount < 1) {
        const int64_t planned = gf_ticksSince(n.dueTick, now);
        due = std::clamp(due, planned - ac.maxAdvanceTicks, planned + ac.maxDelayTicks);
    }
    due = std::max<int64_t>(due, 0);
    n.dueTick = now + gsl::narrow<uint32_t>(due);
}

double lf_nextTurn(const LiveAc& ac) {
    if (ac.path.size() < 3) return 0.0;
    const PathPoint& n = ac.path[1];
    const PathPoint& p2 = ac.path[2];
    double turn = gf_initialBearing({n.lat, n.lon}, {p2.lat, p2.lon}) - ac.heading;
    while (turn > M_PI) turn -= kTwoPi;
    while (turn <= -M_PI) turn += kTwoPi;
    return turn;
}

}  // namespace vorn
