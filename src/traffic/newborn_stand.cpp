// The stand of an aircraft born on the ground near the park airport: found
// near where it stands, refused to the user's and the reserved stand, yielded
// by its owner and its neighbours, then taken.
#include "traffic/spawning.h"

#include "core/geometry.h"
#include "core/time_text.h"
#include "traffic/conflicts.h"
#include "traffic/live_lookups.h"
#include "traffic/park_airport_state.h"
#include "traffic/stand_bookkeeping.h"
#include "traffic/steady_time.h"

namespace vorn {
namespace {

constexpr double kNewbornStandRadiusNm = 5.0;
constexpr double kNewbornMovingKt = 5.0;
constexpr double kNewbornStillNm = 0.018898488120950324;     // 35 m
constexpr double kNewbornStandSearchNm = 0.029697624190064796;  // 55 m

}  // namespace

ParkStand* lf_standForNewborn(LiveAc& ac) {
    auto* stands = gf_parkStands();
    const auto park = gf_trafficParkAirport();
    if (!stands || stands->empty() || !park || ac.path.empty()) return nullptr;
    const PathPoint& front = ac.path.front();
    if (gf_distanceNm(lf_at(front), park->position) > kNewbornStandRadiusNm) return nullptr;
    LatLon position = lf_at(front);
    if (!front.standing) {
        if (ac.path.size() >= 2 && ac.path[1].groundSpeed > kNewbornMovingKt) return nullptr;
        position = lf_at(ac.path.back());
        if (gf_distanceNm(position, lf_at(front)) > kNewbornStillNm) return nullptr;
    }
    ParkStand* stand = gf_findStandNear(position, ac, kNewbornStandSearchNm, true);
    if (!stand) return nullptr;
    const std::string reserved = gf_standService().reservedStand();
    if ((!reserved.empty() && stand->name == reserved) || stand->name == gf_nearestStandName(lf_user()))
        return nullptr;
    // The conflict test measures from the stand the newcomer would take.
    ac.standLat = stand->position.lat;
    ac.standLon = stand->position.lon;
    if (!gf_yieldStand(stand->id, ac.callsign) ||
        lf_findConflictingStand(stand->adjacent, ac) != stand->adjacent.end()) {
        ac.standLat = ac.standLon = 0.0;
        lf_drop(ac);
        return nullptr;
    }
    lf_makeWayAtStand(ac, *stand);
    PathPoint& first = ac.path.front();
    first.standing = true;
    first.groundSpeed = 0;
    return stand;
}

void lf_placeOnStand(LiveAc& ac, ParkStand& stand) {
    ac.standLat = stand.position.lat;
    ac.standLon = stand.position.lon;
    ac.standHeading = stand.headingRad;
    ac.standId = stand.id;
    ac.standCargo = stand.cargo;
    stand.occupied = true;
    ac.setPhase(LiveAcPhase::parked);
    ac.parkedSince = gf_steadyNow();
    ac.lastStandDistance = 0;
    ac.standSettleCount = 0;
    lf_clearStandCargo(ac);
    ac.path.resize(1);
    PathPoint& p = ac.path.front();
    p.lat = stand.position.lat;
    p.lon = stand.position.lon;
    p.track = stand.headingRad * kRadToDeg;
    const int64_t now = gf_weekdayAndHalfHour();
    if (lt_addStandOption(stand.id, ac, now, false, kRealOption))
        lf_rateLimitById(ac.id, static_cast<uint32_t>(gf_halfHourOf(now)), true);
    gf_enforceMaxPark(1);
}

}  // namespace vorn
