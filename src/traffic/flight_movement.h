#pragma once
// Flight movement: the flight step and the roll step turn the way to the next
// path point into per-tick steps of height, pitch, heading and bank, and drive
// the configuration (lights, gear, flaps, throttle, spoilers); with the
// take-off (roll, lift-off, rotation, initial climb) and the landing
// (approach configuration, flare, landing roll, runway exit). The flight step
// and the configurations in the air are in flight_movement.cpp; the roll step,
// take-off, flare and landing roll in takeoff_landing.cpp.
#include <cstdint>

#include "traffic/live_aircraft.h"

namespace vorn {

// Vertical speeds (ft/min) of a made-up descent: the least above 100 ft above
// ground, and the one below.
inline constexpr double kMadeUpDescentMinFpm = -601.0;
inline constexpr double kMadeUpDescentLowFpm = -600.0;
// Heights above ground (ft).
inline constexpr double kFlareStartAglFt = 400.0;
inline constexpr double kClimbOutDoneAglFt = 800.0;
// The flare keeps the pitch at or below this nose up (radians, -4 degrees).
inline constexpr double kFlareMostNoseUpRad = -0.0698132;
// Take-off roll: reports this fast start it and let the aircraft lift off (kt).
inline constexpr double kTakeOffRollMinKt = 43.0;
// The countdown tick of the take-off at which the gear comes up.
inline constexpr int32_t kGearUpCountdown = -300;

void lf_flightStep(LiveAc& ac, PathPoint& next);
void lf_rollStep(LiveAc& ac);
void lf_startTakeOffRoll(LiveAc& ac);
void lf_liftOff(LiveAc& ac);
void lf_takeOffTick(LiveAc& ac);
void lf_flareTick(LiveAc& ac);
void lf_landingRollStep(LiveAc& ac);
bool lf_liftOffSpeedReached(const LiveAc& ac);
// The turn (radians, (-pi, pi]) from the heading to the bearing of the
// segment after the next point; 0 with fewer than three points.
double lf_nextTurn(const LiveAc& ac);
void lf_setBankStep(LiveAc& ac, double turn, double ticks);
// A descent rate (ft/min) for an approach the reports do not show.
double lf_madeUpDescent(const LiveAc& ac);
void lf_liftOffClimb(LiveAc& ac);
void lf_groundToGround(LiveAc& ac);
bool lf_skipToAirborne(LiveAc& ac, size_t k);
void lf_highConfig(LiveAc& ac);
void lf_lowConfig(LiveAc& ac);
// The approach configuration: throttle back, flaps and gear down, `landing` set.
void gf_approachConfig(LiveAc& ac);
// The reports of an aircraft low above ground end while they descend where its
// ground reports are not mirrored: it is landing there.
bool gf_landsWhereGroundIsNotMirrored(const LiveAc& ac);

// At touchdown: spoiler handle out and the throttle levers to reverse (an
// FSLTL livery) or forward, for any category but Light.
void gf_touchdownLevers(const LiveAc& ac);

// An angle normalised into (-pi, pi].
double gf_normalTurn(double radians);
// How far apart two headings (radians) are, in degrees [0, 180].
double gf_headingsApartDeg(double a, double b);
inline bool gf_isRotorcraft(const SimAircraft& ac) {
    return ac.sizeCategory == static_cast<uint32_t>(SizeCategory::Rotorcraft);
}

}  // namespace vorn
