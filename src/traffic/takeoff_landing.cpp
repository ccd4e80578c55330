#include "traffic/flight_movement.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/log.h"
#include "core/settings.h"
#include "traffic/category_tables.h"
#include "traffic/movement_common.h"
#include "traffic/park_airport_state.h"
#include "traffic/path_points.h"
#include "traffic/sim_requests.h"
#include "traffic/stand_learning.h"

namespace vorn {
namespace {

// Roll step: throttle by ground speed (kt) on a slow take-off roll.
constexpr double kSlowRollFrontKt = 25.0, kSlowRollNextKt = 30.0;
constexpr double kRollIdleFrontKt = 15.0, kRollIdleNextKt = 20.0;
constexpr double kRollMidFrontKt = 20.0, kRollMidNextKt = 25.0;
constexpr double kLiftOffSlowClimbFpm = 256.0;
constexpr double kLeastLiftOffClimbFt = 0.1;
// Flare stages: heights over the centre of gravity (ft), altitude steps (ft per
// tick) and the vertical speeds shown (ft/min).
constexpr double kFlareAboveCgFt[] = {30.0, 20.0, 10.0, 3.0};
constexpr double kFlareStepFt[] = {-0.1, -0.075, -0.05, -0.025};
constexpr double kFlareFpm[] = {-601.0, -450.0, -300.0, -150.0};
constexpr uint32_t kFlareStages = 4;
// Going from this stage to the next, the throttle comes back to idle.
constexpr uint32_t kIdleFromFlareStage = 2;
// Take-off countdown: the climb step grows in stages of 100 ticks.
constexpr int32_t kClimbStageTicks = 100;
// Shares of the climb step in the first three stages: a tenth, a fifth, a half.
constexpr double kFirstClimbDivisor = 10.0, kSecondClimbDivisor = 5.0, kThirdClimbDivisor = 2.0;
constexpr int32_t kLowestCountdown = -1000;
// Landing roll: off the runway heading by this the runway is left; this slow the spoilers come in.
constexpr double kRunwayLeftDeg = 15.0;
constexpr double kRollOutKt = 90.0;
constexpr double kFullLeverPercent = 100.0;
constexpr uint32_t kSpoilersIn = 0;

bool lf_isLight(const LiveAc& ac) { return ac.sizeCategory == static_cast<uint32_t>(SizeCategory::Light); }

void lf_spoilers(const LiveAc& ac, uint32_t value) {
    if (!gf_isRotorcraft(ac)) lf_event(ac, kClientSpoilersSet, value);
}

// The spoiler handle and both throttle levers of the object (not for Light aircraft).
void lf_levers(const LiveAc& ac, double spoilerPercent, double throttlePercent) {
    if (lf_isLight(ac)) return;
    if (!gf_simRequests().setSpoilersThrottles(ac.objectId, spoilerPercent, throttlePercent)) {
        gf_logMarked("SimConnect set spoilers and throttles fails");
        gf_onSimConnectRequestError();
    }
}

void lf_clearCurve(LiveAc& ac) {
    ac.curve.controlEast = ac.curve.controlNorth = NAN;
    ac.curve.endNorth = ac.curve.endEast = NAN;
    ac.curveT = 0;
}

bool lf_hasCurve(const LiveAc& ac) { return !std::isnan(ac.curve.controlEast) && !std::isnan(ac.curve.controlNorth); }

// On the ground without a take-off roll, though its next point lies in the
// air above it: a departure created at a report of its lift-off (its pressure
// altitude corrected for the QNH lies at or under the simulator's ground,
// which holds it there) whose reports were all queued before it was active.
// No new report comes to start its take-off roll: it starts here, or the
// aircraft would roll along its climb and wait on the ground.
bool lf_climbsFromTheGround(const LiveAc& ac) {
    const bool flyingOrTaxi = ac.phase == LiveAcPhase::flying || ac.phase == LiveAcPhase::taxi;
    const PathPoint& n = ac.path[1];
    return flyingOrTaxi && !ac.takeOffRoll && !ac.landingRoll && !ac.landing && !ac.landedHere &&
           !ac.leavesAfterRollOut && n.airborne && n.altitude > ac.altitude;
}

}  // namespace

bool lf_liftOffSpeedReached(const LiveAc& ac) {
    const double speed = gf_liftOffSpeedKt(ac.sizeCategory);
    return std::all_of(ac.path.begin() + (ac.path.empty() ? 0 : 1), ac.path.end(),
                       [speed](const PathPoint& p) { return p.groundSpeed >= speed; });
}

void lf_startTakeOffRoll(LiveAc& ac) {
    if (ac.towed && LOG.value.load()) gf_logLine(fmt::format("towed aircraft takes-off? {}", gf_liveAcText(ac)));
    ac.takeOffRoll = true;
    gf_setThrottle(ac, kThrottleIdle);
    lf_spoilers(ac, kSpoilersIn);
    gf_setFlaps(ac, kFlapsTakeOff);
    ac.landing = ac.landedHere = ac.climbOutDone = false;
    lf_lights(ac, 1, 1, 1, 1, 1, 1, 0);
    gf_resetRetimeBounds(ac);
    if (!ac.airline.empty()) lf_learnStandOnLeaving(ac, true);
}

void lf_liftOff(LiveAc& ac) {
    ac.takeOffCountdown = std::max<int32_t>(static_cast<int32_t>(ac.rotationTicks), 1);
    ac.bank = ac.bankStep = 0;
    ac.pitchStep = (ac.rotationPitch - ac.pitch) / ac.takeOffCountdown;
    if (!ac.takeOffRoll) lf_startTakeOffRoll(ac);
    ac.setPhase(LiveAcPhase::take_off);
    ac.headingStep = 0;
    lf_clearCurve(ac);
    if (ac.landingRoll) {
        // A touch and go: off again; the spoilers come in for the climb.
        ac.landingRoll = ac.landing = ac.landedHere = false;
        gf_setThrottle(ac, kThrottleFull);
        lf_spoilers(ac, kSpoilersIn);
        gf_setFlaps(ac, kFlapsTakeOff);
    }
}

void lf_rollStep(LiveAc& ac) {
    const PathPoint& f = ac.path[0];
    const PathPoint& n = ac.path[1];
    const bool rotor = gf_isRotorcraft(ac);
    if (lf_climbsFromTheGround(ac)) lf_startTakeOffRoll(ac);
    if (ac.phase == LiveAcPhase::parked || ac.phase == LiveAcPhase::flying) {
        ac.setPhase(LiveAcPhase::taxi);
    } else if (ac.takeOffRoll) {
        uint32_t index = kThrottleFull;
        if (!rotor && f.groundSpeed < kSlowRollFrontKt && n.groundSpeed < kSlowRollNextKt) {
            if (f.groundSpeed >= kRollMidFrontKt || n.groundSpeed >= kRollMidNextKt)
                index = kThrottleDescent;
            else if (f.groundSpeed < kRollIdleFrontKt && n.groundSpeed < kRollIdleNextKt)
                index = kThrottleIdle;
            else
                index = kThrottleApproach;
        }
        gf_setThrottle(ac, index);
    } else if (!ac.landingRoll) {
        gf_setThrottle(ac, rotor ? kThrottleFull : kThrottleIdle);
    } else {
        lf_landingRollStep(ac);
    }
    if (!ac.landingRoll && !ac.takeOffRoll) gf_lowerRetimeBounds(ac);
    if (ac.flareStage == 0 && ac.phase != LiveAcPhase::take_off) {
        ac.pitch = ac.groundPitch;
        ac.pitchStep = 0;
        ac.bank = 0;
        ac.bankStep = 0;
    }
    const double dt = gf_ticksToPoint(n);
    if (lf_hasCurve(ac)) ac.curveTStep = 1 / dt;
    ac.reportedTrueAirspeed = ac.phase == LiveAcPhase::pushing_back ? -n.groundSpeed : n.groundSpeed;

    if (!ac.takeOffRoll || ac.phase == LiveAcPhase::take_off || f.groundSpeed < kTakeOffRollMinKt) return;
    const auto later = ac.path.begin() + 1;
    const bool someSlowClimb = std::any_of(later, ac.path.end(), [](const PathPoint& p) {
        return p.verticalSpeed <= kLiftOffSlowClimbFpm;
    });
    if (someSlowClimb) {
        const bool allAirborne = std::all_of(later, ac.path.end(), [](const PathPoint& p) { return p.airborne; });
        if (!lf_liftOffSpeedReached(ac) || !allAirborne) return;
        ac.altitudeStep = ac.maxClimbStep;
    } else if (std::any_of(later, ac.path.end(), [](const PathPoint& p) { return !p.airborne; })) {
        ac.altitudeStep = ac.maxClimbStep;
    } else {
        ac.altitudeStep = std::max(n.altitude - ac.altitude, kLeastLiftOffClimbFt) / dt;
    }
    lf_liftOff(ac);
}

void lf_takeOffTick(LiveAc& ac) {
    const int32_t c = std::max(ac.takeOffCountdown - 1, kLowestCountdown);
    ac.takeOffCountdown = c;
    if (c >= 1) {
        ac.onGround = false;
        if (ac.pitch > ac.rotationPitch) ac.pitch = std::max(ac.pitch + ac.pitchStep, ac.rotationPitch);
        return;
    }
    ac.bank = std::clamp(ac.bank + ac.bankStep, -kPi, kPi);
    if (ac.pitch > ac.climbPitch && ac.climbPitchTicks > 0)
        ac.pitch = std::max(ac.pitch + (ac.climbPitch - ac.rotationPitch) / ac.climbPitchTicks, ac.climbPitch);
    if (c == 0) return;
    if (c > -kClimbStageTicks) {
        ac.altitude += ac.altitudeStep / kFirstClimbDivisor;
    } else if (c > -2 * kClimbStageTicks) {
        ac.altitude += ac.altitudeStep / kSecondClimbDivisor;
    } else if (c > kGearUpCountdown) {
        ac.altitude += ac.altitudeStep / kThirdClimbDivisor;
    } else if (c == kGearUpCountdown) {
        lf_gear(ac, 0);
        ac.altitude += ac.altitudeStep;
    } else {
        ac.altitude += ac.altitudeStep;
        if (ac.pitch <= ac.climbPitch) {
            ac.pitchStep = 0;
            if (ac.heightAboveGround >= kClimbOutDoneAglFt) {
                gf_setThrottle(ac, gf_isRotorcraft(ac) ? kThrottleFull : kThrottleClimb);
                ac.setPhase(LiveAcPhase::flying);
                ac.takeOffCountdown = 1;
            }
        }
    }
}

void lf_flareTick(LiveAc& ac) {
    const double agl = ac.heightAboveGround;
    if (ac.flareStage == 0) {
        if (!ac.touchdownElevation) {
            if (const auto park = gf_trafficParkAirport()) ac.touchdownElevation = park->elevationFt;
        }
        const double h = ac.touchdownElevation ? ac.altitude - *ac.touchdownElevation : agl;
        ac.flareHeight = h;
        if (std::min(h, agl) > ac.cgHeight + kFlareAboveCgFt[0]) return;
        ac.pitchStep = (kFlareMostNoseUpRad - ac.pitch) / std::max<uint32_t>(ac.flareTicks, 1);
        ac.altitudeStep = kFlareStepFt[0];
        if (!ac.path.empty()) ac.path.front().verticalSpeed = kFlareFpm[0];
        ac.flareStage = 1;
        liveTraffic.landingWatch = true;
        return;
    }
    if (ac.flareStage >= kFlareStages) return;
    const uint32_t stage = ac.flareStage;  // 1..3: the next stage's index
    if (agl > ac.cgHeight + kFlareAboveCgFt[stage]) return;
    if (stage == kIdleFromFlareStage && ac.throttleIndex != kThrottleIdle) gf_setThrottle(ac, kThrottleIdle);
    ac.altitudeStep = kFlareStepFt[stage];
    if (!ac.path.empty()) ac.path.front().verticalSpeed = kFlareFpm[stage];
    ac.flareStage = stage + 1;
    ac.touchdownElevation.reset();
}

void lf_landingRollStep(LiveAc& ac) {
    const bool rotor = gf_isRotorcraft(ac);
    if (gf_headingsApartDeg(ac.heading, ac.runwayHeading) >= kRunwayLeftDeg) {
        gf_setFlaps(ac, kFlapsUp);
        ac.landingRoll = false;
        ac.runwayHeading = 0;
        gf_setThrottle(ac, rotor ? kThrottleFull : kThrottleIdle);
        lf_spoilers(ac, kSpoilersIn);
        lf_levers(ac, 0, 0);
        lf_lights(ac, 1, 1, 0, 1, 0, 1, 1);
        return;
    }
    if (ac.path.empty() || ac.path[0].groundSpeed > kRollOutKt) return;
    lf_spoilers(ac, kSpoilersIn);
    lf_levers(ac, 0, 0);
    gf_setFlaps(ac, kFlapsTakeOff);
}

void gf_touchdownLevers(const LiveAc& ac) { lf_levers(ac, kFullLeverPercent, ac.fsltlLivery ? -kFullLeverPercent : kFullLeverPercent); }

}  // namespace vorn
