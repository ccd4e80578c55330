#include "traffic/path_points.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>
#include <gsl/narrow>

#include "core/geometry.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/time_text.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_state.h"
#include "traffic/flight_movement.h"
#include "traffic/ground_movement.h"
#include "traffic/stand_arrival.h"
#include "traffic/stand_bookkeeping.h"
#include "traffic/stand_learning.h"
#include "traffic/steady_time.h"
#include "traffic/incoming_traffic.h"
#include "traffic/park_stands.h"

namespace vorn {
namespace {

constexpr size_t kMaxQueuedPoints = 200;
constexpr double kSamePlaceDeg = 1e-8;
constexpr double kFullCircleDeg = 360.0;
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
// Stand area (nm): leaving it, and too far from it.
constexpr double kStandAreaNm = 0.0458963;  // 85 m
constexpr double kStandGoneNm = 0.10799;    // 200 m
constexpr double kStandMoveNm = 0.0016199;  // 3 m
constexpr uint32_t kStandSettleReports = 3;
// A push back waits within these many half wingspans.
constexpr double kPushWaitSpans = 2.75;
constexpr double kPushWaitMostSpans = 6.0;
// The push-back step at which the next report decides the side of the turn.
constexpr int32_t kPushTurnStep = 2;
// A parked aircraft towed off its stand: time since its last report (ticks).
constexpr int32_t kTowedHeavyTicks = 360000, kTowedLargeTicks = 150000, kTowedBuzjetsTicks = 90000;
constexpr uint32_t kParkedPointTicks = 604800u * 100u;  // seven days
// Running dry.
constexpr double kNeighbourSpans = 1.2;
constexpr uint32_t kHoldPointTicks = 300;
constexpr int32_t kTicksPerMinute = 6000;
constexpr int32_t kAirExtension = 8, kGroundExtension = 10, kParkedExtension = 1;
constexpr double kUnknownUserDeg = 0.0001;
constexpr double kRangeMarginNm = 0.5;
// Made-up points.
constexpr double kGroundIntervalSeconds = 3.0, kAirIntervalSeconds = 8.0;
constexpr uint32_t kTicksPerSecond = 100;
constexpr double kCruiseSlowdown = 0.95, kLandingSlowdown = 0.9;
constexpr int32_t kLandingSlowdownFrom = 4;
constexpr double kSlowestMadeUpKt = 1.0;
constexpr double kMadeUpDescentFtPerSecond = 10.005, kMadeUpDescentFpm = -667.0;
constexpr double kMadeUpClimbFtPerSecond = 25.0, kMadeUpClimbFpm = 1500.0;
constexpr double kSecondsPerHour = 3600.0;
constexpr double kStandingSegmentKt = 1.0;
constexpr double kLandingDefaultKt = 100.0;

// One step of the made-up take-off roll and landing roll: up to g knots the speed becomes kt.
struct SpeedStep {
    double upToKt, kt, verticalSpeedFpm;
};
constexpr SpeedStep kTakeOffRollSteps[] = {{30, 40, NAN},   {60, 80, NAN},    {100, 110, NAN},
                                           {140, 150, 600}, {160, 170, 1200}, {INFINITY, 180, 2400}};
struct SlowStep {
    double fromKt, kt;
};
constexpr SlowStep kLandingRollSteps[] = {{140, 100}, {100, 80}, {80, 60}, {60, 30}, {-INFINITY, 20}};

double lf_bearing(const PathPoint& from, const PathPoint& to) {
    return gf_initialBearing({from.lat, from.lon}, {to.lat, to.lon});
}

double lf_distance(const PathPoint& a, const PathPoint& b) { return gf_distanceNm(a.lat, a.lon, b.lat, b.lon); }


// A due tick later than the one before it.
void lf_after(PathPoint& p, const PathPoint& before) {
    if (gf_ticksSince(p.dueTick, before.dueTick) <= 0) p.dueTick = before.dueTick + 1;
}

void lf_endExtension(LiveAc& ac) {
    ac.extendCount = 0;
    gf_resetRetimeBounds(ac);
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

bool lf_categoryEnabled(const LiveAc& ac) {
    switch (static_cast<SizeCategory>(ac.sizeCategory)) {
        case SizeCategory::Light: return LIGHT_AIRCRAFT.value.load();
        case SizeCategory::HighPerf: return HIGH_PERF_AIRCRAFT.value.load();
        case SizeCategory::Rotorcraft: return HELICOPTERS.value.load();
        default: return true;
    }
}

void lf_freeStand(uint32_t standId) {
    if (ParkStand* stand = gf_standById(standId)) stand->occupied = false;
}

}  // namespace

uint32_t gf_tickNow() { return trafficTick.load(std::memory_order_relaxed); }

int32_t gf_ticksToPoint(const PathPoint& p) { return std::max(gf_ticksSince(p.dueTick, gf_tickNow()), kMinSegmentTicks); }

int32_t gf_ticksFor(double distanceNm, double speedKt) {
    if (!(speedKt > 0) || !std::isfinite(speedKt) || !std::isfinite(distanceNm)) return kMinSegmentTicks;
    const double ticks = std::round(distanceNm * kTicksPerHour / speedKt);
    if (!(std::fabs(ticks) < static_cast<double>(std::numeric_limits<int32_t>::max()))) throw gsl::narrowing_error{};
    return gsl::narrow<int32_t>(ticks);
}

bool gf_samePlace(const PathPoint& a, const PathPoint& b) {
    return std::fabs(a.lat - b.lat) <= kSamePlaceDeg && std::fabs(a.lon - b.lon) <= kSamePlaceDeg;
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

// ---------------------------------------------------------------------------
// New reports.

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
            // Start again from where the aircraft is.
            PathPoint here = ac.path.front();
            here.lat = ac.lat;
            here.lon = ac.lon;
            here.altitude = ac.altitude;
            here.standing = false;
            here.dueTick = gf_tickNow() + 1;
            ac.path.clear();
            ac.path.push_back(here);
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

void lf_resumeFromStand(LiveAc& ac) {
    const uint32_t now = gf_tickNow();
    if (ac.extendCount >= 1) {
        if (ac.phase == LiveAcPhase::parked && !ac.path.empty()) {
            const int32_t since = gf_ticksSince(now, ac.path.front().dueTick - kParkedPointTicks);
            int32_t limit = -1;
            switch (static_cast<SizeCategory>(ac.sizeCategory)) {
                case SizeCategory::Heavy: limit = kTowedHeavyTicks; break;
                case SizeCategory::Large: limit = kTowedLargeTicks; break;
                case SizeCategory::Buzjets: limit = kTowedBuzjetsTicks; break;
                default: break;
            }
            if (ac.landedHere && since < limit) ac.towed = true;
            ac.landedHere = false;
            ac.path.front().dueTick = now + 1;
        }
        lf_endExtension(ac);
    }
    if (!ac.airline.empty() && ac.standCargo == ac.cargo) {
        const int64_t packed = gf_weekdayAndHalfHour();
        if (lt_addStandOption(ac.standId, ac, packed, true)) {
            const auto slot = static_cast<uint32_t>(static_cast<uint64_t>(packed) >> 32);
            auto& slots = liveTraffic.idSlots;
            const auto it = std::find_if(slots.begin(), slots.end(), [&](const auto& e) { return e.id == ac.id; });
            if (it == slots.end())
                slots.push_back({ac.id, slot});
            else
                it->slot = slot;
        }
    }
    lf_freeStand(ac.standId);
}

bool lf_checkArrivedAtStand(LiveAc& ac, PathPoint& p) {
    ac.keepParked = true;
    const double d = gf_distanceNm(ac.standLat, ac.standLon, p.lat, p.lon);
    const double area = ac.previousPhase == LiveAcPhase::parking ? 2 * kStandAreaNm : kStandAreaNm;
    if (d > area) {
        if (ac.phase == LiveAcPhase::parking) {
            ac.setPhase(LiveAcPhase::taxi);
            p.standing = false;
            return true;
        }
        if (d > kStandGoneNm) {
            removeAircraftFromSim(ac);
            return false;
        }
    } else {
        ac.parkedSince = gf_steadyNow();
        if (ac.lastStandDistance <= 0) {
            ac.firstStandDistance = ac.lastStandDistance = d;
            ac.standSettleCount = 0;
            return false;
        }
        if (d >= ac.lastStandDistance + kStandMoveNm) {
            ++ac.standSettleCount;
            ac.lastStandDistance = d;
            const double moved = d - ac.firstStandDistance;
            const bool leaves = (ac.standSettleCount >= kStandSettleReports && moved >= ac.halfWingspan / 2) ||
                                moved > ac.halfWingspan;
            if (!leaves) return false;
        } else {
            if (d <= ac.lastStandDistance - kStandMoveNm) ac.standSettleCount = 0;
            return false;
        }
    }
    // The reports leave the stand.
    p.standing = false;
    ac.atStand = true;
    if (ac.previousPhase != LiveAcPhase::parked) {
        lf_resumeFromStand(ac);
        if (ac.phase != LiveAcPhase::parked) ac.setPhase(LiveAcPhase::parked);
    }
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
    const bool fits = (ac.landing || ac.landingRoll) ? checkNewPosDuringLanding(ac, p) : lf_checkSamePosition(ac, p);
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

// ---------------------------------------------------------------------------
// Stepping.

void lf_stepToNextPoint(LiveAc& ac) {
    ac.curve.controlEast = ac.curve.controlNorth = NAN;
    ac.curve.endNorth = ac.curve.endEast = NAN;
    ac.curveT = 0;
    {
        const PathPoint& f = ac.path[0];
        PathPoint& n = ac.path[1];
        if (!n.standing && gf_samePlace(n, f)) n.standing = true;
        if (!n.standing) ac.bearingToNext = lf_bearing(f, n);
    }
    if (ac.onGround) {
        try {
            lf_groundStep(ac);
        } catch (const std::exception& e) {
            gf_logLine(fmt::format("{}: {}, {}, sz:{}", "nextPosGround", e.what(), gf_liveAcText(ac), ac.path.size()));
            throw;
        }
    } else {
        lf_retimeNextPointAir(ac);
    }
    if (ac.path.size() < 2) return;
    const PathPoint& n = ac.path[1];
    if (n.standing) {
        ac.latStep = ac.lonStep = 0;
        if (!ac.landingRoll && !ac.takeOffRoll) gf_lowerRetimeBounds(ac);
    } else {
        const double dt = gf_ticksToPoint(n);
        ac.latStep = (n.lat - ac.lat) / dt;
        ac.lonStep = std::remainder(n.lon - ac.lon, kFullCircleDeg) / dt;
        if (ac.onGround)
            lf_rollStep(ac);
        else
            lf_flightStep(ac, ac.path[1]);
    }
    ac.path.pop_front();
}

bool lf_whenPathRunsDry(LiveAc& ac) {
    const uint32_t now = gf_tickNow();
    if (ac.phase == LiveAcPhase::parking) lf_arriveAtStand(ac);
    if (ac.phase == LiveAcPhase::pushed_back ||
        (ac.phase == LiveAcPhase::taxi && !ac.takeOffRoll && !ac.landingRoll)) {
        for (const LiveAc& other : liveTraffic.liveAircraft) {
            if (&other == &ac || other.status != LiveAcStatus::active || !other.onGround ||
                other.phase != LiveAcPhase::taxi)
                continue;
            if (gf_distanceNm(ac.lat, ac.lon, other.lat, other.lon) <=
                kNeighbourSpans * (ac.halfWingspan + other.halfWingspan)) {
                ac.holding = false;
                return false;
            }
        }
        if (!ac.holding) {
            ac.holding = true;
            ac.holdingSinceTick = now;
        }
        if (gf_ticksSince(now, ac.holdingSinceTick) > MAX_HOLDING_MINUTES.value.load() * kTicksPerMinute) return false;
        if (ac.path.empty()) return false;
        PathPoint wait = ac.path.front();
        wait.standing = true;
        wait.groundSpeed = 0;
        wait.dueTick = now + kHoldPointTicks;
        ac.path.push_back(wait);
        ac.extendCount = 1;
        return true;
    }
    if (ac.extendCount < 0) return false;
    if (ac.extendCount == 1) {
        ac.extendCount = -1;
        return false;
    }
    if (ac.extendCount > 1) {
        lf_extendPath(ac, ac.extendCount - 1);
        return true;
    }
    if (!lf_categoryEnabled(ac)) return false;
    if (!ac.onGround) {
        const UserAircraftData& user = userAircraft;
        const bool userUnknown =
            std::fabs(user.latitude) <= kUnknownUserDeg && std::fabs(user.longitude) <= kUnknownUserDeg;
        if (!userUnknown &&
            gf_distanceNm(ac.lat, ac.lon, user.latitude, user.longitude) >= rangeNm.load() - kRangeMarginNm)
            return false;
        lf_extendPath(ac, kAirExtension);
        return true;
    }
    lf_extendPath(ac, ac.phase == LiveAcPhase::parked ? kParkedExtension : kGroundExtension);
    return true;
}

void lf_extendPath(LiveAc& ac, int32_t count) {
    if (ac.path.empty()) {
        gf_logLine(fmt::format("{} empty sz?", "lf_extendPath"));
        return;
    }
    ac.extendCount = count;
    const PathPoint& front = ac.path.front();
    PathPoint q = front;
    const double interval = ac.onGround ? kGroundIntervalSeconds : kAirIntervalSeconds;
    const bool parked = ac.phase == LiveAcPhase::parked;
    if (front.standing || parked) {
        q.standing = true;
        q.groundSpeed = 0;
    }
    double speed = q.groundSpeed;
    if (!ac.onGround) {
        if (!ac.landing)
            speed = std::max(kCruiseSlowdown * speed, kSlowestMadeUpKt);
        else if (count >= kLandingSlowdownFrom)
            speed = std::max(kLandingSlowdown * speed, kSlowestMadeUpKt);
    } else if (!ac.landingRoll) {
        if (ac.takeOffRoll) {
            for (const SpeedStep& s : kTakeOffRollSteps) {
                if (front.groundSpeed > s.upToKt) continue;
                speed = s.kt;
                if (!std::isnan(s.verticalSpeedFpm)) q.verticalSpeed = s.verticalSpeedFpm;
                break;
            }
        } else {
            q.standing = true;
            speed = 0;
        }
    } else {
        for (const SlowStep& s : kLandingRollSteps) {
            if (front.groundSpeed < s.fromKt) continue;
            speed = s.kt;
            break;
        }
        q.verticalSpeed = 0;
    }
    q.groundSpeed = speed;
    bool moved = false;
    if (speed > 0) {
        const LatLon to = gf_destinationPoint({front.lat, front.lon}, ac.heading,
                                              speed * interval / kSecondsPerHour * kFeetPerNauticalMile);
        moved = to.lat != front.lat || to.lon != front.lon;
        q.lat = to.lat;
        q.lon = to.lon;
    }
    q.standing = !moved;
    if (ac.landing && ac.flareStage == 0) {
        q.altitude -= kMadeUpDescentFtPerSecond * interval;
        q.verticalSpeed = kMadeUpDescentFpm;
    } else if (moved && ac.phase == LiveAcPhase::take_off) {
        q.altitude += kMadeUpClimbFtPerSecond * interval;
        q.verticalSpeed = kMadeUpClimbFpm;
    }
    q.airborne = q.altitude > 0;
    if (!q.airborne) q.altitude = 0;
    q.dueTick = front.dueTick + static_cast<uint32_t>(interval) * kTicksPerSecond;
    if (parked) {
        q.dueTick = front.dueTick + kParkedPointTicks;
        // The stand stays marked while the aircraft stands on it: the mark
        // goes when it leaves the stand or is removed.
        ac.keepParked = false;
    }
    ac.path.push_back(q);
}

void lf_nextPathPoint(LiveAc& ac) {
    try {
        while (ac.path.size() >= 2) {
            if (ac.onGround || !ac.path[1].standing || gf_isRotorcraft(ac)) {
                lf_stepToNextPoint(ac);
                return;
            }
            ac.path.erase(ac.path.begin() + 1);
        }
        if (lf_whenPathRunsDry(ac)) return;
        if (ac.phase != LiveAcPhase::parked) lf_learnStandOnLeaving(ac, true);
        removeAircraftFromSim(ac);
    } catch (const std::exception& e) {
        gf_logLine(fmt::format("{}: {} {}, sz:{}, fs:{}, st:{}", "nextPosMain", e.what(), gf_liveAcText(ac),
                               ac.path.size(), gf_phaseName(ac.phase), gf_simStatusName(ac.status)));
        throw;
    }
}

}  // namespace vorn
