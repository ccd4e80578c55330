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
    // The way the reports go from the front point to the next (pressure altitude, ft).
    const double way = (next.altitude - next.qnhCorrectionFt) - (front.altitude - flown);
    if (way * change < 0)
        most = std::min(most, kQnhAgainstWayShare * std::fabs(way));
    else if (std::fabs(next.verticalSpeed) >= kQnhTrendFpm && next.verticalSpeed * change < 0)
        most = 0;
    const double reached = flown + std::clamp(change, -most, most);
    next.altitude += reached - next.qnhCorrectionFt;
    next.qnhCorrectionFt = reached;
}

}  // namespace vorn
