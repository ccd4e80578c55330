#include "traffic/qnh_settling.h"

#include <algorithm>
#include <cmath>

namespace vorn {
namespace {

constexpr double kTicksPerMinute = 6000.0;

}  // namespace

void gf_settleQnhCorrection(const LiveAc& ac, PathPoint& next, double ticks) {
    if (ac.path.empty()) return;
    const PathPoint& front = ac.path.front();
    if (!front.airborne || !next.airborne) return;
    const double flown = front.qnhCorrectionFt;
    const double change = next.qnhCorrectionFt - flown;
    if (change == 0) return;
    double most = kQnhSettleFpm * std::max(ticks, 0.0) / kTicksPerMinute;
    // The way to the next point by its report under the correction flown now.
    const double way = next.altitude - change - ac.altitude;
    if (way * change < 0)
        most = std::min(most, kQnhAgainstWayShare * std::fabs(way));
    else if (std::fabs(next.verticalSpeed) >= kQnhTrendFpm && next.verticalSpeed * change < 0)
        most = 0;
    const double reached = flown + std::clamp(change, -most, most);
    next.altitude += reached - next.qnhCorrectionFt;
    next.qnhCorrectionFt = reached;
}

}  // namespace vorn
