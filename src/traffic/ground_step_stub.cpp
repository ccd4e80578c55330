// Stand-in for the taxi code: a ground point is followed in a straight line,
// timed from distance and speed; the aircraft turns toward it on the way. No
// stand is searched, reached or learned.
#include "traffic/ground_step_stub.h"

#include <algorithm>
#include <cmath>

#include "core/geometry.h"
#include "traffic/flight_movement.h"
#include "traffic/incoming_traffic.h"
#include "traffic/path_points.h"

namespace vorn {
namespace {

// Off the bearing to the next point by more than this, the aircraft turns.
constexpr double kTurnToNextDeg = 3.0;

}  // namespace

void lf_groundStep(LiveAc& ac) {
    if (ac.path.size() < 2) return;
    const PathPoint& f = ac.path[0];
    const PathPoint& n = ac.path[1];
    if (!n.standing) {
        ac.turnRate = ac.baseTurnRate;
        ac.headingErrorDeg = gf_headingsApartDeg(ac.bearingToNext, ac.heading);
        ac.turningToNext = ac.headingErrorDeg > kTurnToNextDeg;
        const double distance = gf_distanceNm(f.lat, f.lon, n.lat, n.lon);
        lf_retimeNextPoint(ac, std::max(gf_ticksFor(distance, lf_segmentSpeed(f, n)), kMinSegmentTicks));
        return;
    }
    // Standing still: as long as the reports stood, at least the shortest segment.
    const int32_t spacing = std::max(gf_ticksSince(n.dueTick, f.dueTick), kMinSegmentTicks);
    const int32_t fromNow = gf_ticksSince(f.dueTick + static_cast<uint32_t>(spacing), gf_tickNow());
    lf_retimeNextPoint(ac, std::max(fromNow, kMinSegmentTicks));
}

void lf_arriveAtStand(LiveAc& ac) {
    if (ac.phase == LiveAcPhase::parking) ac.setPhase(LiveAcPhase::taxi);
}

void lf_learnStandOnLeaving(LiveAc&, bool) {}

bool lt_addStandOption(uint32_t, LiveAc&, uint64_t, bool) { return false; }

}  // namespace vorn
