#include "traffic/ground_movement.h"

#include <numbers>
#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "airports/park_stands.h"
#include "core/geometry.h"
#include "core/log.h"
#include "traffic/flight_movement.h"
#include "traffic/incoming_traffic.h"
#include "traffic/path_points.h"
#include "traffic/push_back.h"
#include "traffic/stand_arrival.h"

namespace vorn {
namespace {

// Shape of the next segment.
constexpr double kStraightTurnDeg = 3.0;
constexpr double kMidPointTurnDeg = 45.0;
constexpr double kMidPointMinNm = 0.026998;  // 50 m
constexpr double kMidPointMaxKt = 43.0;
constexpr int32_t kMidPointMinTicks = 600;
constexpr double kMaxCurveTurnDeg = 160.0;
constexpr double kSpeedChangeKt = 5.0;
constexpr double kSpeedChangeMinNm = 100.0 / kMetersPerNauticalMile;
// Departure from the stand: a first report less than this off the stand
// heading pulls out forward.
constexpr double kPullOutMaxDeg = 90.0;
// Parking without a running extension: slow and close to the last point.
constexpr double kParkTryMaxKt = 5.0;
constexpr double kParkTryNm = 0.018898488120950324;  // 35 m
// Turn timing.
constexpr double kTurnStepTicks = 100.0;
constexpr double kGentleTurnDeg = 45.0;
constexpr double kSharpTurnDeg = 90.0;
constexpr double kSlackRatio = 1.2;
constexpr double kDegPerRatio = 10.0;
constexpr double kMetresPerRatio = 30.0;
constexpr double kSharpDegPerRatio = 30.0;
constexpr int32_t kSharpTurnBoundTicks = 2000;

double lf_distanceNm(const PathPoint& a, const PathPoint& b) { return gf_distanceNm(a.lat, a.lon, b.lat, b.lon); }

bool lf_departureFromStand(LiveAc& ac) {
    const PathPoint& last = ac.path.back();
    double a = std::round((gf_initialBearing({ac.standLat, ac.standLon}, {last.lat, last.lon}) - ac.standHeading) *
                          kRadToDeg);
    while (a > 180.0) a -= 360.0;
    while (a <= -180.0) a += 360.0;
    return std::fabs(a) < kPullOutMaxDeg;
}

// Step 3: straight, a mid point, or a curve around the corner at N.
void lf_shapeSegment(LiveAc& ac) {
    if (ac.path[1].standing) return;
    if (ac.path.size() >= 3 && !ac.path[2].standing) {
        const double t = std::fabs(lf_nextTurn(ac)) * kRadToDeg;
        const PathPoint& f = ac.path[0];
        const PathPoint& n = ac.path[1];
        if (t <= kStraightTurnDeg) {
            lf_checkSpeedChange(ac);
        } else if (t > kMidPointTurnDeg && lf_distanceNm(f, n) > kMidPointMinNm && f.groundSpeed <= kMidPointMaxKt &&
                   gf_ticksSince(n.dueTick, f.dueTick) >= kMidPointMinTicks) {
            lf_insertMidPoint(ac);
        } else if (t <= kMaxCurveTurnDeg) {
            if (gf_samePlace(f, ac.path[2])) {
                lf_checkSpeedChange(ac);
            } else {
                lf_makeCurve(ac);
                ac.curveTurnDeg = t;
            }
        } else {
            lf_checkSpeedChange(ac);
        }
    } else if (ac.path.size() >= 3 || ac.extendCount < 1) {
        lf_checkSpeedChange(ac);
    }
    if (gf_hasCurve(ac)) {
        ac.turningToNext = false;
    } else {
        ac.headingErrorDeg = gf_angleBetweenDeg(ac.bearingToNext, ac.heading);
        ac.turningToNext = ac.headingErrorDeg > kStraightTurnDeg;
    }
}

// Step 4: the reports stop near a stand.
void lf_parkWhenStopping(LiveAc& ac) {
    if (ac.phase != LiveAcPhase::taxi || !ac.path.back().standing || !gf_standService().parkFileLoaded()) return;
    const LiveAcPhase before = ac.previousPhase;
    if (!ac.towed && (before == LiveAcPhase::parked || before == LiveAcPhase::pushing_back ||
                      before == LiveAcPhase::pushed_back))
        return;  // just left a stand: only re-timed
    if (ac.extendCount < 1) {
        const PathPoint& last = ac.path.back();
        if (ac.path[1].groundSpeed <= kParkTryMaxKt && gf_distanceNm(ac.lat, ac.lon, last.lat, last.lon) <= kParkTryNm)
            try2Park(ac, false);
        return;
    }
    try2Park(ac, ac.landedHere);
}

void lf_groundStepOf(LiveAc& ac) {
    switch (ac.phase) {
        case LiveAcPhase::pushing_back: lf_pushBackStep(ac); break;
        case LiveAcPhase::parked:
            gf_resetRetimeBounds(ac);
            if (ac.atStand) {
                if (lf_departureFromStand(ac))
                    lf_pullOut(ac);
                else
                    lf_pushBack(ac);
            }
            break;
        default: lf_shapeSegment(ac); break;
    }
    if (ac.path.size() < 2) return;
    lf_parkWhenStopping(ac);
    lf_groundTiming(ac);
}

}  // namespace

bool gf_liesOn(const PathPoint& a, double lat, double lon) {
    return gf_samePlace(LatLon{a.lat, a.lon}, LatLon{lat, lon});
}


bool gf_hasCurve(const LiveAc& ac) { return !std::isnan(ac.curve.controlEast) && !std::isnan(ac.curve.controlNorth); }

double gf_angleBetweenDeg(double aRad, double bRad) {
    const double d = std::fmod(std::fabs(aRad - bRad), kTwoPi);
    return (d > std::numbers::pi ? kTwoPi - d : d) * kRadToDeg;
}

void lf_groundStep(LiveAc& ac) {
    if (ac.path.size() < 2) {
        gf_logLine(fmt::format("{} empty sz?", "lf_groundStep"));
        return;
    }
    lf_groundStepOf(ac);
}

void lf_groundTiming(LiveAc& ac) {
    if (ac.path.size() < 2) return;
    const uint32_t now = gf_tickNow();
    const PathPoint& f = ac.path[0];
    PathPoint& n = ac.path[1];
    if (!n.standing) {
        ac.turnRate = ac.baseTurnRate;
        const double dist = lf_distanceNm(f, n);
        const int32_t ticks = std::max(gf_ticksFor(dist, lf_segmentSpeed(f, n)), kMinSegmentTicks);
        const bool curve = gf_hasCurve(ac);
        if ((curve || ac.turningToNext) && ac.turnRate > 0) {
            const double angle = curve ? ac.curveTurnDeg : ac.headingErrorDeg;
            if (angle > 0) {
                const double steps = std::max(std::round(angle / ac.turnRate / kTurnStepTicks), 1.0);
                const double ratio = ticks / steps;
                if (angle <= kGentleTurnDeg) {
                    if (ratio >= kSlackRatio) {
                        const double metres = dist * kMetersPerNauticalMile;
                        const double byDistance = metres > 0 ? ratio * kMetresPerRatio / metres
                                                             : std::numeric_limits<double>::infinity();
                        ac.turnRate /= std::min(ratio * kDegPerRatio / angle, byDistance);
                    } else {
                        ac.turnRate /= ratio;
                    }
                } else {
                    ac.turnRate *= std::min(ratio, std::min(angle, kSharpTurnDeg) / kSharpDegPerRatio);
                    if (angle >= kSharpTurnDeg) {
                        ac.maxAdvanceTicks = std::max(ac.maxAdvanceTicks, kSharpTurnBoundTicks);
                        ac.maxDelayTicks = std::max(ac.maxDelayTicks, kSharpTurnBoundTicks);
                    }
                }
            }
        }
        lf_retimeNextPoint(ac, ticks);
        return;
    }
    // A standing N keeps its spacing behind F.
    const int64_t planned = gf_ticksSince(n.dueTick, now);
    const int64_t spacing = std::max(gf_ticksSince(n.dueTick, f.dueTick), kMinSegmentTicks);
    int64_t due = std::max<int64_t>(gf_ticksSince(f.dueTick, now) + spacing, kMinSegmentTicks);
    if (ac.extendCount < 1) due = std::clamp(due, planned - ac.maxAdvanceTicks, planned + ac.maxDelayTicks);
    n.dueTick = now + static_cast<uint32_t>(std::max<int64_t>(due, 0));
}

void lf_insertMidPoint(LiveAc& ac) {
    if (ac.path.size() < 2) return;
    const PathPoint& f = ac.path[0];
    const PathPoint& n = ac.path[1];
    PathPoint mid = f;
    mid.lat = (f.lat + n.lat) / 2.0;
    mid.lon = (f.lon + n.lon) / 2.0;
    mid.groundSpeed = (f.groundSpeed + n.groundSpeed) / 2.0;
    mid.altitude = (f.altitude + n.altitude) / 2.0;
    mid.airborne = mid.altitude > 0;
    mid.dueTick = f.dueTick + static_cast<uint32_t>(std::lround(gf_ticksSince(n.dueTick, f.dueTick) / 2.0));
    mid.standing = false;
    ac.path.insert(ac.path.begin() + 1, mid);
}

void lf_makeCurve(LiveAc& ac) {
    if (ac.path.size() < 3) return;
    PathPoint& p2 = ac.path[2];
    if (p2.groundSpeed == 0) p2.groundSpeed = (ac.path[0].groundSpeed + ac.path[1].groundSpeed) / 2.0;
    const PathPoint& n = ac.path[1];
    const double eastPerDegree = std::cos(ac.lat * kDegToRad) * kGroundMetresPerDegree;
    GroundCurve& c = ac.curve;
    c.originLat = ac.lat;
    c.originLon = ac.lon;
    c.t0 = 0.0;
    c.t1 = 1.0;
    c.controlNorth = (n.lat - ac.lat) * kGroundMetresPerDegree;
    c.controlEast = (n.lon - ac.lon) * eastPerDegree;
    c.endNorth = (p2.lat - ac.lat) * kGroundMetresPerDegree;
    c.endEast = (p2.lon - ac.lon) * eastPerDegree;
    ac.curveT = 0.0;
    ac.path.erase(ac.path.begin() + 1);
}

void lf_checkSpeedChange(LiveAc& ac) {
    if (ac.path.size() < 2) return;
    const PathPoint& f = ac.path[0];
    const PathPoint& n = ac.path[1];
    if ((f.groundSpeed > 0 || n.groundSpeed > 0) && std::fabs(f.groundSpeed - n.groundSpeed) > kSpeedChangeKt &&
        lf_distanceNm(f, n) >= kSpeedChangeMinNm)
        lf_insertMidPoint(ac);
}

}  // namespace vorn
