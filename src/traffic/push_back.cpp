#include "traffic/push_back.h"

#include <numbers>
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "airports/park_stands.h"
#include "core/log.h"
#include "core/settings.h"
#include "simlink/sim_ids.h"
#include "traffic/flight_movement.h"
#include "traffic/ground_movement.h"
#include "traffic/incoming_traffic.h"
#include "traffic/live_lookups.h"
#include "traffic/path_points.h"

namespace vorn {
namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kPushTurnDeg = 90.0;
constexpr double kTurnStepTicks = 100.0;
constexpr double kPullOutHalfSpans = 2.0;
constexpr double kPushBackEndDistance = 900.0;
// Lights while leaving the stand: nav, beacon, landing, taxi, strobes, logo, cabin.
constexpr uint32_t kLeavingStandLights[7] = {1, 1, 0, 1, 0, 1, 0};

double lf_normalised(double rad) {
    rad = std::fmod(rad, kTwoPi);
    return rad < 0 ? rad + kTwoPi : rad;
}

PathPoint lf_pointAt(const PathPoint& from, const LatLon& position, uint32_t dueTick) {
    PathPoint p = from;
    p.lat = position.lat;
    p.lon = position.lon;
    p.dueTick = dueTick;
    p.standing = false;
    p.verticalSpeed = 0;
    return p;
}

void lf_engineStart(LiveAc& ac) {
    gf_queueClientEvent({ac.objectId, kClientEngineAutoStart, 0});
    gf_setThrottle(ac, 0);
    gf_setFlaps(ac, 1);
}

}  // namespace

void lf_pushBack(LiveAc& ac) {
    ac.extendCount = 0;
    const double back = lf_normalised(ac.standHeading + std::numbers::pi);
    const ParkStand* stand = gf_standById(ac.standId);
    if (!stand || ac.path.empty()) return;
    const uint32_t now = gf_tickNow();
    const double legNm = kPushBackRadii * stand->radiusNm;
    const LatLon p1 = gf_destinationPoint({ac.lat, ac.lon}, back, legNm * kFeetPerNauticalMile);
    ac.path.front().groundSpeed = ac.pushSpeed;
    ac.bearingToNext = ac.heading;
    const int32_t legTicks = gf_ticksFor(legNm, ac.pushSpeed);
    ac.path.resize(1);
    ac.path.push_back(lf_pointAt(ac.path.front(), p1, now + static_cast<uint32_t>(legTicks)));
    lf_insertMidPoint(ac);

    const PathPoint& mid = ac.path[1];
    const double sideFt = ac.halfWingspan * kFeetPerNauticalMile;
    const auto turnEnd = [&](double bearing) {
        const LatLon end = gf_destinationPoint(p1, lf_normalised(bearing), sideFt);
        const int32_t ticks = static_cast<int32_t>(std::lround(legTicks / 2.0)) +
                              gf_ticksFor(gf_distanceNm(mid.lat, mid.lon, end.lat, end.lon), ac.pushSpeed);
        return lf_pointAt(ac.path.front(), end, now + static_cast<uint32_t>(ticks));
    };
    ac.savedTurnPoint = turnEnd(back + kHalfPi);
    const PathPoint otherEnd = turnEnd(back - kHalfPi);
    ac.path.push_back(otherEnd);

    gf_queueLights(ac.objectId, kLeavingStandLights);
    ac.setPhase(LiveAcPhase::pushing_back);
    ac.pushBackStep = 2;
}

void lf_pushBackStep(LiveAc& ac) {
    --ac.pushBackStep;
    if (ac.pushBackStep == 1) {
        if (ac.path.size() < 3) return;
        if (ac.pushTurnDecided) {
            if (ac.pushTurnOtherSide) ac.path.back() = ac.savedTurnPoint;
            lf_makeCurve(ac);
            const double steps = std::max(std::round(kPushTurnDeg / ac.turnRate / kTurnStepTicks), 1.0);
            ac.curveTStep = 1.0 / steps;
            ac.curveTurnDeg = kPushTurnDeg;
        } else {
            ac.path.pop_back();  // no report showed a side: straight back
        }
        return;
    }
    if (ac.pushBackStep < 1) {
        ac.bearingToNext = ac.heading;
        lf_engineStart(ac);
        ac.setPhase(LiveAcPhase::pushed_back);
        ac.pushBackStep = 1;
        ac.pushBackEndDistance = kPushBackEndDistance;
        ac.extendCount = 0;
        ac.atStand = false;
    }
}

void lf_pullOut(LiveAc& ac) {
    if (ac.path.empty()) return;
    ac.atStand = false;
    ac.extendCount = 0;
    const LatLon target = gf_destinationPoint({ac.standLat, ac.standLon}, ac.standHeading,
                                              kPullOutHalfSpans * ac.halfWingspan * kFeetPerNauticalMile);
    ac.path.front().groundSpeed = ac.pushSpeed;
    const int32_t ticks = gf_ticksFor(gf_distanceNm(ac.lat, ac.lon, target.lat, target.lon), ac.pushSpeed);
    ac.path.resize(1);
    ac.path.push_back(lf_pointAt(ac.path.front(), target, gf_tickNow() + static_cast<uint32_t>(ticks)));
    ac.setPhase(LiveAcPhase::taxi);
    ac.bearingToNext = ac.heading;
    gf_queueLights(ac.objectId, kLeavingStandLights);
    lf_engineStart(ac);
    if (LOG.value.load())
        gf_logLine(fmt::format("{:8}: {:8} pulling out", gf_standNameById(ac.standId), ac.callsign));
    // The aircraft has left the stand: a later removal or another aircraft's
    // claim on the stand no longer concerns it (a push back lets go of it when
    // it starts to taxi).
    ac.standLat = 0;
    ac.standLon = 0;
    ac.standId = 0;
    ac.standCargo = false;
}

}  // namespace vorn
