// The front point comes due: the aircraft steps to its next point, or, when
// its reports have run dry, waits, makes up points that continue its motion,
// or leaves.
#include "traffic/path_points.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/geometry.h"
#include "core/log.h"
#include "core/settings.h"
#include "simlink/sim_state.h"
#include "traffic/flight_movement.h"
#include "traffic/ground_movement.h"
#include "traffic/incoming_traffic.h"
#include "traffic/stand_arrival.h"
#include "traffic/stand_learning.h"

namespace vorn {
namespace {

constexpr double kFullCircleDeg = 360.0;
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

}  // namespace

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
        (ac.phase == LiveAcPhase::taxi && !ac.takeOffRoll && !ac.landingRoll && !ac.leavesAfterRollOut)) {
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
    if (!gf_categoryEnabled(static_cast<SizeCategory>(ac.sizeCategory))) return false;
    if (!ac.onGround) {
        const UserAircraftData& user = userAircraft;
        const bool userUnknown =
            std::fabs(user.latitude) <= kUnknownUserDeg && std::fabs(user.longitude) <= kUnknownUserDeg;
        if (!userUnknown &&
            gf_distanceNm(ac.lat, ac.lon, user.latitude, user.longitude) >= rangeNm.load() - kRangeMarginNm)
            return false;
        if (!ac.landing && gf_landsWhereGroundIsNotMirrored(ac)) gf_approachConfig(ac);
        lf_extendPath(ac, kAirExtension);
        return true;
    }
    if (ac.leavesAfterRollOut) {
        lf_extendPath(ac, static_cast<int32_t>(kRollOutAwaySeconds / kGroundIntervalSeconds));
        return true;
    }
    lf_extendPath(ac, ac.phase == LiveAcPhase::parked ? kParkedExtension : kGroundExtension);
    return true;
}

void gf_rollOutAndLeave(LiveAc& ac) {
    ac.leavesAfterRollOut = true;
    ac.holding = false;
    gf_startAgainHere(ac);
    ac.extendCount = 0;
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
