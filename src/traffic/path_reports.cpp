// A new report of a known aircraft enters its path: the checks that decide
// whether it fits (standing, landing, leaving a stand or a push back, made-up
// points) and the trimming of waits behind it.
#include "traffic/path_points.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/geometry.h"
#include "core/log.h"
#include "core/settings.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_state.h"
#include "traffic/flight_movement.h"
#include "traffic/incoming_traffic.h"

namespace vorn {
namespace {

constexpr size_t kMaxQueuedPoints = 200;
// A moving report this close to the last point counts as standing there.
constexpr double kNearPlaceDeg = 0.00015;
// Ground speeds (kt) of the last point above which a standing report does not
// fit a take-off roll.
constexpr double kRollingLastKt = 50.0;
constexpr double kRollingStandingLastKt = 30.0;
// A take-off roll begins with reports this fast (kt).
constexpr double kTakeOffRollKt = 43.0;
// Trimming of standing points behind a report that moves again.
constexpr size_t kTrimFirstBack = 2, kTrimLastBack = 6;
constexpr int32_t kTrimTicks = 1500;
constexpr double kTrimNm = 0.011879;  // 22 m
constexpr uint32_t kTouchAndGoThrottle = 3;
constexpr uint32_t kRollFlaps = 1;
constexpr uint32_t kSpoilersIn = 0;
// Turns (degrees) off the heading that a report may not make.
constexpr double kLandingTurnDeg = 90.0;
constexpr double kMadeUpTurnDeg = 150.0;
constexpr double kExtensionTurnDeg = 100.0;
constexpr double kLandingSpeedCapKt = 40.0;
// A push back waits within these many half wingspans.
constexpr double kPushWaitSpans = 2.75;
constexpr double kPushWaitMostSpans = 6.0;
// The push-back step at which the next report decides the side of the turn.
constexpr int32_t kPushTurnStep = 2;

// A due tick later than the one before it.
void lf_after(PathPoint& p, const PathPoint& before) {
    if (gf_ticksSince(p.dueTick, before.dueTick) <= 0) p.dueTick = before.dueTick + 1;
}

void lf_touchAndGo(LiveAc& ac) {
    ac.setPhase(LiveAcPhase::taxi);
    ac.takeOffRoll = true;
    gf_setThrottle(ac, kTouchAndGoThrottle);
    // Spoilers come in for the new take-off (they stay out on a landing roll).
    if (!gf_isRotorcraft(ac)) gf_queueClientEvent({ac.objectId, kClientSpoilersSet, kSpoilersIn});
    gf_setFlaps(ac, kRollFlaps);
    ac.landing = ac.landedHere = ac.climbOutDone = false;
    const uint32_t lights[7] = {1, 1, 1, 1, 1, 1, 0};
    gf_queueLights(ac.objectId, lights);
    gf_resetRetimeBounds(ac);
}

}  // namespace

bool lf_checkSamePosition(LiveAc& ac, PathPoint& p) {
    if (ac.path.empty()) return true;
    const PathPoint& s = ac.path.back();
    p.standing = gf_samePlace(p, s);
    if (gf_isRotorcraft(ac)) return true;
    const bool flying = ac.status == LiveAcStatus::active && !ac.onGround;
    if (!p.standing) {
        if (std::fabs(p.lat - s.lat) <= kNearPlaceDeg && std::fabs(p.lon - s.lon) <= kNearPlaceDeg) {
            if (p.airborne || flying) return false;
            if (ac.takeOffRoll && p.groundSpeed > 0 && s.groundSpeed >= kRollingLastKt) return false;
            // Stands where the last point stood (its due tick is raised past the last one's).
            p = s;
            p.groundSpeed = 0;
            p.standing = true;
            return true;
        }
        if (p.groundSpeed != 0) return true;
        return !((ac.takeOffRoll || p.airborne) && s.groundSpeed >= kRollingLastKt);
    }
    if (p.airborne || flying) return false;
    if (ac.takeOffRoll && p.groundSpeed > 0 && s.groundSpeed >= kRollingStandingLastKt) return false;
    p.groundSpeed = 0;
    return true;
}

void gf_startAgainHere(LiveAc& ac) {
    if (ac.path.empty()) return;
    PathPoint here = ac.path.front();
    here.lat = ac.lat;
    here.lon = ac.lon;
    here.altitude = ac.altitude;
    here.standing = false;
    here.dueTick = gf_tickNow() + 1;
    ac.path.assign(1, here);
}

bool checkNewPosDuringLanding(LiveAc& ac, PathPoint& p) {
    if (ac.path.empty()) {
        gf_logLine(fmt::format("{} empty sz?", "checkNewPosDuringLanding"));
        return false;
    }
    if (gf_samePlace(p, ac.path.back())) return false;
    if (ac.path.size() == 1) {
        const double off = gf_headingsApartDeg(lf_bearing(ac.path.front(), p), ac.heading);
        if (ac.landing) {
            if (off >= kLandingTurnDeg) return false;
        } else {
            if (off >= kMadeUpTurnDeg && ac.extendCount >= 1) return false;
            gf_startAgainHere(ac);
        }
    } else {
        if (gf_headingsApartDeg(lf_bearing(ac.path.back(), p), ac.heading) >= kLandingTurnDeg) {
            ac.path.pop_back();
            if (ac.path.size() > 2 && gf_headingsApartDeg(lf_bearing(ac.path.back(), p), ac.heading) >= kLandingTurnDeg)
                ac.path.pop_back();
        }
    }
    if (ac.extendCount >= 1) lf_endExtension(ac);
    const PathPoint& last = ac.path.back();
    p.standing = gf_samePlace(p, last);
    if (p.groundSpeed > last.groundSpeed && p.groundSpeed > kLandingSpeedCapKt) p.groundSpeed = last.groundSpeed;
    return true;
}

bool checkExtendingSituations(LiveAc& ac, PathPoint& p) {
    switch (ac.phase) {
        case LiveAcPhase::parking:
        case LiveAcPhase::parked:
            if (ac.status < LiveAcStatus::active) return false;
            return lf_checkArrivedAtStand(ac, p);
        case LiveAcPhase::pushing_back: {
            if (STRAIGHT_PBS_ONLY.value.load() || ac.pushBackStep != kPushTurnStep) return false;
            double target = 0;
            if (p.trueHeading) {
                target = *p.trueHeading;
            } else {
                if (p.track == 0) return false;
                target = p.track * kDegToRad;
            }
            double angle = std::remainder(target - ac.heading, kTwoPi);
            ac.pushTurnOtherSide = angle > 0;
            ac.pushTurnDecided = true;
            return false;
        }
        case LiveAcPhase::pushed_back: {
            const double d = gf_distanceNm(ac.lat, ac.lon, p.lat, p.lon);
            const double span = ac.halfWingspan;
            if ((d <= kPushWaitSpans * span || d <= ac.pushBackEndDistance) && d <= kPushWaitMostSpans * span) {
                if (!ac.holding) {
                    ac.holding = true;
                    ac.holdingSinceTick = gf_tickNow();
                }
                ac.pushBackEndDistance = d;
                return false;
            }
            p.standing = false;
            if (ac.extendCount >= 1) {
                if (!ac.path.empty()) ac.path.front().dueTick = gf_tickNow() + 1;
                lf_endExtension(ac);
            }
            ac.pushTurnOtherSide = ac.pushTurnDecided = false;
            ac.pushBackStep = 0;
            ac.setPhase(LiveAcPhase::taxi);
            ac.standLat = ac.standLon = 0;
            ac.standId = 0;
            ac.standCargo = false;
            ac.holding = false;
            return true;
        }
        default: break;
    }
    // A helicopter on its approach may hover and turn on the spot: its reports are taken as in flight.
    const bool landingChecks = ac.landingRoll || (ac.landing && !gf_isRotorcraft(ac));
    const bool fits = landingChecks ? checkNewPosDuringLanding(ac, p) : lf_checkSamePosition(ac, p);
    if (!fits) return false;
    if (ac.extendCount < 1) return true;
    if (ac.path.empty()) {
        gf_logLine(fmt::format("{} empty sz?", "checkExtendingSituations"));
        return false;
    }
    if (!ac.onGround && gf_headingsApartDeg(lf_bearing(ac.path.back(), p), ac.heading) >= kExtensionTurnDeg) return false;
    lf_endExtension(ac);
    ac.path.front().dueTick = gf_tickNow() + 1;
    ac.holding = false;
    return true;
}

void decodeExisting(LiveAc& ac, PathPoint p) {
    try {
        if (ac.path.size() > kMaxQueuedPoints) {
            removeAircraftFromSim(ac);
            return;
        }
        if (ac.holding && !ac.path.empty() &&
            lf_distance(p, ac.path.front()) * kMetersPerNauticalMile > HOLDING_THRESHOLD_METERS.value.load()) {
            ac.holding = false;
            removeAircraftFromSim(ac);
            return;
        }
        if (ac.phase == LiveAcPhase::birth) {
            if (!ac.path.empty() && lf_checkSamePosition(ac, p)) {
                lf_after(p, ac.path.back());
                ac.path.push_back(p);
            }
            return;
        }
        if (!checkExtendingSituations(ac, p)) return;
        if (!ac.path.empty() && !p.airborne && ac.path.back().standing) {
            if (p.standing) {
                if (std::all_of(ac.path.begin(), ac.path.end(), [](const PathPoint& q) { return q.standing; }))
                    ac.path.resize(1);
            } else if (ac.path.size() >= 3) {
                // The nearest moving point a little before the wait: the wait is cut off there.
                const size_t size = ac.path.size();
                size_t best = size;
                double bestNm = INFINITY;
                for (size_t back = kTrimFirstBack; back <= kTrimLastBack && back <= size; ++back) {
                    const PathPoint& q = ac.path[size - back];
                    if (q.standing) continue;
                    const double d = lf_distance(q, p);
                    if (d < bestNm) {
                        bestNm = d;
                        best = size - back;
                    }
                }
                if (best < size && (gf_ticksSince(ac.path.back().dueTick, ac.path[best].dueTick) <= kTrimTicks ||
                                    bestNm <= kTrimNm))
                    ac.path.resize(best + 1);
            }
        }
        if (!ac.path.empty()) lf_after(p, ac.path.back());
        if (!ac.takeOffRoll && ac.onGround && ac.status == LiveAcStatus::active && !ac.path.empty()) {
            const PathPoint& last = ac.path.back();
            if (ac.landingRoll) {
                if (last.airborne && p.airborne) lf_touchAndGo(ac);
            } else if (ac.phase == LiveAcPhase::taxi &&
                       (p.airborne || (p.groundSpeed >= kTakeOffRollKt && last.groundSpeed >= kTakeOffRollKt))) {
                lf_startTakeOffRoll(ac);
            }
        }
        ac.path.push_back(p);
        if (ac.path.size() == 2 && ac.path[0].standing && ac.path[1].standing) {
            ac.path[0].dueTick = gf_tickNow() + 1;
            ac.path[0].groundSpeed = ac.path[1].groundSpeed;
        }
    } catch (const std::exception& e) {
        gf_logLine(fmt::format("{} exception {}", "decodeExisting", e.what()));
        throw;
    }
}

}  // namespace vorn
