/*
 * Moves a live aircraft in the air one tick at a time. lf_flightStep is given the next path point;
 * unless flaring it picks an altitude step by whether path[0] and path[1] are airborne, clamps it
 * to maxClimbStep, then spreads pitch, heading and bank changes over the ticks to path[1]. Last it
 * drives lights and configuration: below 10000 ft by height above ground through lf_highConfig or
 * lf_lowConfig, at or above it a one-time cruise setup. It needs at least two path points, and
 * made-up rates are written back into path[1].
 */
#include "traffic/flight_movement.h"

#include <algorithm>
#include <cmath>

#include "core/atmosphere.h"
#include "core/geometry.h"
#include "traffic/category_tables.h"
#include "traffic/movement_common.h"
#include "traffic/traffic_filters.h"
#include "traffic/park_airport_state.h"
#include "traffic/path_points.h"
#include "traffic/qnh_settling.h"
#include "traffic/udp_readers.h"

namespace vorn {
namespace {

constexpr double kFullCircleDeg = 360.0;
// Feet per minute made up per hPa of QNH above standard.
constexpr double kDescentFpmPerHpa = 6.0;
// Ticks per minute, so a rate in ft/min over 6000 is feet per tick: -600 ft/min gives -0.1 ft per
// tick.
constexpr double kTicksPerMinute = 6000.0;
constexpr double kLowAglFt = 100.0;
// Reports whose vertical speeds add up to at most this count as level (ft/min).
constexpr double kLevelSumFpm = 100.0;
constexpr double kMadeUpClimbFpm = 601.0;
constexpr double kCruiseConfigFt = 10000.0;
// Heights above ground above which lf_highConfig is used instead of lf_lowConfig.
constexpr double kHighConfigAglJetsFt = 2050.0, kHighConfigAglOthersFt = 625.0;
constexpr double kLowPointAglFt = 1000.0;
// Pitch from vertical speed: -(3 deg + 2.2 deg per 600 ft/min).
constexpr double kLevelPitchRad = 3.0 * kDegToRad;
constexpr double kPitchPerFpmRad = 2.2 * kDegToRad / 600.0;
constexpr double kMostClimbFpm = 2400.0, kMostDescentFpm = -3000.0, kDescentPitchShare = 0.5;
// The reported true heading and roll are followed below these heights above ground.
constexpr double kTrueHeadingAglFt = 1000.0, kTrueHeadingLandingAglFt = 2000.0;
// Configuration heights above ground (ft) and vertical speeds (ft/min).
constexpr double kGearUpAglFt = 2400.0, kFlapsOneAglFt = 2000.0;
constexpr double kThrottleBackFpm = -250.0, kThrottleDownFpm = 400.0, kFlapsLevelFpm = 100.0;
constexpr double kClimbOutFpm = 600.0, kApproachFpm = -250.0;
constexpr double kApproachNm = 10.0;
// Beyond kApproachNm no ground report is mirrored.
static_assert(kApproachNm >= kGroundReportRadiusNm);
// lf_groundToGround looks for an airborne point at path indices 2 to 9 (k from 3 to 10).
constexpr size_t kFirstSkip = 3, kLastSkip = 10;

double lf_qnh() { return static_cast<double>(currentQnh.load()); }

// A made-up vertical speed written into the next point and the steps.
void lf_madeUpRate(LiveAc& ac, double fpm) {
    // Needs path[1]: the made-up rate replaces its reported vertical speed, and the altitude step
    // becomes fpm / 6000 per tick.
    ac.path[1].verticalSpeed = fpm;
    ac.reportedVerticalSpeed = fpm;
    ac.altitudeStep = fpm / kTicksPerMinute;
}

}  // namespace

double gf_normalTurn(double radians) {
    // std::remainder gives [-pi, pi]; -pi is moved to +pi so the range is (-pi, pi]: 3pi/2 gives
    // -pi/2.
    double t = std::remainder(radians, kTwoPi);
    if (t <= -kPi) t += kTwoPi;
    return t;
}

// Headings of 350 and 10 degrees (in radians) are 20 apart, not 340.
double gf_headingsApartDeg(double a, double b) { return std::fabs(gf_normalTurn(a - b)) * kRadToDeg; }

double lf_nextTurn(const LiveAc& ac) {
    if (ac.path.size() < 3) return 0;
    const PathPoint& a = ac.path[1];
    const PathPoint& b = ac.path[2];
    return gf_normalTurn(gf_initialBearing({a.lat, a.lon}, {b.lat, b.lon}) - ac.heading);
}

void lf_setBankStep(LiveAc& ac, double turn, double ticks) {
    const double most = gf_maxBankRad(ac.sizeCategory);
    const double change = gf_maxBankChangeRad(ac.sizeCategory);
    // The target bank is the turn negated and capped at the category's bank; the step reaches it
    // over the given ticks but by no more than the category's change per tick: turn 0.5, cap 0.4,
    // bank 0, 10 ticks gives -0.04 unless the change limit is smaller.
    const double target = -std::clamp(turn, -most, most);
    ac.bankStep = std::clamp((target - ac.bank) / ticks, -change, change);
}

double lf_madeUpDescent(const LiveAc& ac) {
    // At or below 100 ft above ground, or with no points, a fixed -600 ft/min.
    if (ac.heightAboveGround <= kLowAglFt || ac.path.empty()) return kMadeUpDescentLowFpm;
    const double f = ac.path[0].verticalSpeed;
    const double n = ac.path.size() > 1 ? ac.path[1].verticalSpeed : f;
    // Mean of the first two reported rates less 6 ft/min per hPa above standard, and never
    // shallower than -601: -800 and -1000 with 10 hPa above give -900 - 60 = -960, while a mean of
    // -200 gives -601.
    return std::min((f + n) / 2 - (lf_qnh() - kStandardQnhHpa) * kDescentFpmPerHpa, kMadeUpDescentMinFpm);
}

void lf_liftOffClimb(LiveAc& ac) {
    const PathPoint& n = ac.path[1];
    // Climbs toward a higher next point no faster than maxClimbStep; a next point at or below the
    // current altitude holds the height.
    ac.altitudeStep =
        n.altitude > ac.altitude ? std::min((n.altitude - ac.altitude) / gf_ticksToPoint(n), ac.maxClimbStep) : 0;
}

bool lf_skipToAirborne(LiveAc& ac, size_t k) {
    // Needs k points with index k-1 airborne. Erasing path[1] up to k-2 times, while more than
    // three points remain, brings that point to index 1: for k 4, indices 1 and 2 go.
    if (ac.path.size() < k || !ac.path[k - 1].airborne) return false;
    for (size_t dropped = 0; dropped + 2 < k && ac.path.size() > 3; ++dropped) ac.path.erase(ac.path.begin() + 1);
    const PathPoint& f = ac.path[0];
    const PathPoint& n = ac.path[1];
    // The new next point is retimed from distance and segment speed, at least kMinSegmentTicks.
    lf_retimeNextPoint(ac, std::max(gf_ticksFor(gf_distanceNm(f.lat, f.lon, n.lat, n.lon), lf_segmentSpeed(f, n)),
                                    kMinSegmentTicks));
    const double dt = gf_ticksToPoint(ac.path[1]);
    ac.latStep = (ac.path[1].lat - ac.lat) / dt;
    // The longitude change is wrapped: from 179.9 to -179.9 the step covers 0.2 degrees, not
    // -359.8.
    ac.lonStep = std::remainder(ac.path[1].lon - ac.lon, kFullCircleDeg) / dt;
    ac.bearingToNext = gf_initialBearing({f.lat, f.lon}, {ac.path[1].lat, ac.path[1].lon});
    lf_liftOffClimb(ac);
    return true;
}

void lf_groundToGround(LiveAc& ac) {
    double sum = 0;
    // Reported rates of all path points are summed; above 100 ft/min without landing it is taken
    // as a take-off.
    for (const PathPoint& p : ac.path) sum += p.verticalSpeed;
    if (!ac.landing && sum > kLevelSumFpm) {
        const size_t last = std::min(ac.path.size() - 1, kLastSkip);
        for (size_t k = kFirstSkip; k <= last; ++k) {
            if (lf_skipToAirborne(ac, k)) {
                lf_gear(ac, 1);
                return;
            }
        }
        // No airborne point found: a made-up climb of at least 601 ft/min.
        lf_madeUpRate(ac, std::max(ac.path[1].verticalSpeed, kMadeUpClimbFpm));
    } else {
        lf_madeUpRate(ac, lf_madeUpDescent(ac));
    }
    lf_gear(ac, 1);
}

void lf_highConfig(LiveAc& ac) {
    gf_lowerRetimeBounds(ac);
    gf_queueCabinLights(ac.objectId, 1);
    ac.takeOffRoll = false;
    ac.landing = false;
    const double vs = ac.path[0].verticalSpeed;
    // The throttle moves one setting per call: from climb to descent at -250 ft/min or lower, from
    // full to climb above 400 ft/min; a rotorcraft stays at full.
    if (gf_isRotorcraft(ac))
        gf_setThrottle(ac, kThrottleFull);
    else if (vs <= kThrottleBackFpm && ac.throttleIndex == kThrottleClimb)
        gf_setThrottle(ac, kThrottleDescent);
    else if (vs > kThrottleDownFpm && ac.throttleIndex == kThrottleFull)
        gf_setThrottle(ac, kThrottleClimb);
    const double agl = ac.heightAboveGround;
    // From 2400 ft above ground gear and flaps go up. Lower and not climbing above 100 ft/min,
    // flaps advance one stage per call: below 2000 ft from up to take-off and then to two, between
    // 2000 and 2400 ft only from up to take-off.
    if (agl >= kGearUpAglFt) {
        lf_gear(ac, 0);
        gf_setFlaps(ac, kFlapsUp);
    } else if (vs <= kFlapsLevelFpm) {
        if (agl < kFlapsOneAglFt) {
            if (ac.flapsIndex == kFlapsUp)
                gf_setFlaps(ac, kFlapsTakeOff);
            else if (ac.flapsIndex == kFlapsTakeOff)
                gf_setFlaps(ac, kFlapsTwo);
        } else if (ac.flapsIndex == kFlapsUp) {
            gf_setFlaps(ac, kFlapsTakeOff);
        }
    }
}

void lf_lowConfig(LiveAc& ac) {
    gf_queueCabinLights(ac.objectId, 0);
    const auto park = gf_trafficParkAirport();
    // Near means within 10 nm of the park airport; without one it is never near.
    const bool near = park && gf_distanceNm(ac.lat, ac.lon, park->position.lat, park->position.lon) <= kApproachNm;
    const double vs = ac.path[0].verticalSpeed;
    // Not descending as steeply as -250 ft/min: a climb-out is set once, guarded by climbOutDone,
    // when climbing above 600 ft/min or landing away from the park airport; it also clears the
    // flare and landing.
    if (vs > kApproachFpm) {
        if ((vs > kClimbOutFpm || (ac.landing && !near)) && !ac.climbOutDone) {
            gf_lowerRetimeBounds(ac);
            gf_setThrottle(ac, kThrottleFull);
            lf_gear(ac, 0);
            gf_setFlaps(ac, kFlapsUp);
            ac.climbOutDone = true;
            ac.flareStage = 0;
            ac.landing = false;
        }
        return;
    }
    // Descending: an aircraft already landing is left alone.
    if (ac.landing) return;
    if (near) {
        gf_approachConfig(ac);
    } else if (ac.flapsIndex != kFlapsFull) {
        // Descending low away from the park airport, where nothing follows it
        // on the ground: it looks like an approach, and follows its reports down.
        gf_setThrottle(ac, gf_isRotorcraft(ac) ? kThrottleFull : kThrottleApproach);
        gf_setFlaps(ac, kFlapsFull);
        lf_gear(ac, 1);
    }
}

bool gf_landsWhereGroundIsNotMirrored(const LiveAc& ac) {
    // Airborne, at most 1000 ft above ground, the first point descending at -250 ft/min or more,
    // and ground reports at its position not mirrored.
    return !ac.onGround && !ac.path.empty() && ac.heightAboveGround <= kLowPointAglFt &&
           ac.path.front().verticalSpeed <= kApproachFpm && !gf_groundReportsMirrored({ac.lat, ac.lon});
}

void gf_approachConfig(LiveAc& ac) {
    gf_setThrottle(ac, gf_isRotorcraft(ac) ? kThrottleFull : kThrottleApproach);
    gf_setFlaps(ac, kFlapsFull);
    lf_gear(ac, 1);
    // Clears the stand assignment and the climb-out mark, so a later climb-out can be set again.
    liveTraffic.duplicateCheckIds.push_back(ac.id);
    ac.landing = true;
    ac.climbOutDone = false;
    ac.standLat = ac.standLon = 0;
    ac.standId = 0;
    ac.standCargo = false;
    ac.takeOffCountdown = 1;
    gf_resetRetimeBounds(ac);
}

void lf_flightStep(LiveAc& ac, PathPoint& next) {
    // A take_off phase is kept; any other becomes flying.
    if (ac.phase != LiveAcPhase::take_off && ac.phase != LiveAcPhase::flying) ac.setPhase(LiveAcPhase::flying);
    ac.reportedTrueAirspeed = next.trueAirspeed;
    ac.reportedVerticalSpeed = next.verticalSpeed;
    const double dt = gf_ticksToPoint(next);
    gf_settleQnhCorrection(ac, next, dt);
    const double agl = ac.heightAboveGround;
    const bool flare = ac.flareStage != 0;
    if (!flare) {
        const bool fAir = ac.path[0].airborne, nAir = ac.path[1].airborne;
        // The four cases by whether path[0] and path[1] are airborne: both on ground, lift-off,
        // touchdown, both airborne.
        if (!fAir && !nAir) {
            // May drop points: `next` is not used after it.
            lf_groundToGround(ac);
        } else if (!fAir) {
            lf_liftOffClimb(ac);
        } else if (!nAir) {
            const auto park = gf_trafficParkAirport();
            // Touchdown: with a park airport and QNH at or below standard it aims straight at the
            // park elevation; otherwise a made-up rate, from reports when QNH is above standard,
            // -601 ft/min when not.
            if (park && lf_qnh() <= kStandardQnhHpa)
                ac.altitudeStep = (park->elevationFt - ac.altitude) / dt;
            else
                lf_madeUpRate(ac, lf_qnh() > kStandardQnhHpa ? lf_madeUpDescent(ac) : kMadeUpDescentMinFpm);
            lf_gear(ac, 1);
        } else if (!ac.landing) {
            const double r = (ac.path[1].altitude - ac.altitude) / dt;
            // Low down it sinks only while its reports descend: not into a dip
            // of reports that do not descend (no vertical speed down) and that
            // a later report climbs out of. At its lift-off a departure is
            // reported at the field's own altitude, give or take 50 ft.
            const PathPoint& f = ac.path[0];
            const PathPoint& n = ac.path[1];
            // First point 500 ft, next 450 ft at 0 ft/min and a later point at 600 ft: a dip, so
            // low down the step is max(r, 0) and it holds height.
            const bool dip = n.verticalSpeed >= 0 &&
                             std::any_of(ac.path.begin() + 2, ac.path.end(),
                                         [&](const PathPoint& p) { return p.altitude > f.altitude; });
            const bool descending = (n.altitude < f.altitude || n.verticalSpeed < 0) && !dip;
            // Above 1000 ft above ground it follows the reports down as well as up.
            ac.altitudeStep = agl > kLowPointAglFt || descending ? r : std::max(r, 0.0);
        } else {
            const PathPoint& f = ac.path[0];
            const PathPoint& n = ac.path[1];
            // Level reports low down: an aeroplane goes on down, a helicopter hovers.
            if (!gf_isRotorcraft(ac) && f.altitude == n.altitude && agl <= kLowPointAglFt &&
                f.verticalSpeed + n.verticalSpeed <= kLevelSumFpm)
                lf_madeUpRate(ac, lf_madeUpDescent(ac));
            else
                ac.altitudeStep = (n.altitude - ac.altitude) / dt;
        }
        // No faster up or down than the category climbs.
        ac.altitudeStep = std::clamp(ac.altitudeStep, -ac.maxClimbStep, ac.maxClimbStep);
    }
    // Read again: lf_groundToGround may have erased points.
    const PathPoint& n = ac.path[1];
    const double ticks = gf_ticksToPoint(n);
    // During take-off or flare the pitch step is left as it is.
    if (ac.phase != LiveAcPhase::take_off && !flare) {
        double v = n.verticalSpeed;
        // Climb is capped at 2400 ft/min, descent at -3000 and then halved: -3000 gives -1500, so
        // the target is -(3 - 5.5) = 2.5 degrees nose down, and 600 ft/min up gives -5.2 (nose
        // up).
        v = v > 0 ? std::min(v, kMostClimbFpm) : std::max(v, kMostDescentFpm) * kDescentPitchShare;
        const double target = -(kLevelPitchRad + kPitchPerFpmRad * v);
        const double change = gf_maxPitchChangeRad(ac.sizeCategory);
        ac.pitchStep = std::clamp((target - ac.pitch) / ticks, -change, change);
    }
    const double trueHeadingBelow = ac.landing ? kTrueHeadingLandingAglFt : kTrueHeadingAglFt;
    double turn = 0;
    // The reported true heading is followed below 2000 ft above ground when landing, 1000 ft
    // otherwise, only with heading, roll and hasTrueHeading all present; else the turn toward the
    // segment after path[1].
    if (n.trueHeading && n.roll && n.hasTrueHeading && agl < trueHeadingBelow)
        turn = gf_normalTurn(*n.trueHeading - ac.heading);
    else
        turn = lf_nextTurn(ac);
    ac.headingStep = turn / ticks;
    if (n.roll)
        ac.bankStep = (*n.roll - ac.bank) / ticks;
    else
        lf_setBankStep(ac, turn, ticks);

    const PathPoint& f = ac.path[0];
    if (f.altitude < kCruiseConfigFt) {
        // Each lights setting is applied once per crossing of 10000 ft; each branch clears the
        // other's flag so crossing back applies it again.
        if (!ac.lowLightsSet) {
            ac.lowLightsSet = true;
            ac.highLightsSet = false;
            lf_lights(ac, 1, 1, 1, 1, 1, 1, 1);
        }
        const auto cat = static_cast<SizeCategory>(ac.sizeCategory);
        const bool jet = cat == SizeCategory::Buzjets || cat == SizeCategory::Large || cat == SizeCategory::Heavy;
        if (agl > (jet ? kHighConfigAglJetsFt : kHighConfigAglOthersFt))
            lf_highConfig(ac);
        else
            lf_lowConfig(ac);
    } else if (!ac.highLightsSet) {
        ac.highLightsSet = true;
        ac.lowLightsSet = false;
        lf_lights(ac, 1, 1, 0, 0, 0, 0, 1);
        gf_setThrottle(ac, gf_isRotorcraft(ac) ? kThrottleFull : kThrottleClimb);
        lf_gear(ac, 0);
        gf_setFlaps(ac, kFlapsUp);
    }
}

}  // namespace vorn
