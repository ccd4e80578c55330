#pragma once
// The path points of a live aircraft: a new report of a known aircraft enters
// the queue (decodeExisting and its checks, path_reports.cpp; a parked
// aircraft's reports leaving its stand, stand_leaving.cpp), the aircraft steps
// to its next point when that one comes due and made-up points continue its
// motion when the reports run dry (path_running_dry.cpp), and points are
// re-timed from distance and speed (path_timing.cpp).
#include <cstdint>

#include "traffic/live_aircraft.h"

namespace vorn {

// A report is played no sooner than this after the tick it is timed at.
inline constexpr int32_t kMinSegmentTicks = 25;
// Ticks from a distance in nautical miles at a speed in knots (10 ms ticks per hour).
inline constexpr double kTicksPerHour = 360000.0;
// The bounds by which a due tick may move: at birth and the floor they sink to,
// while the aircraft's situation changes, and on a take-off roll.
inline constexpr int32_t kRetimeBoundFloorTicks = 1000;
inline constexpr int32_t kRetimeBoundTicks = 3000;
inline constexpr int32_t kRetimeTakeOffDelayTicks = 5000;
inline constexpr int32_t kRetimeBoundDropTicks = 100;
// A parked aircraft's made-up point is due this long after the one before it
// (seven days).
inline constexpr uint32_t kParkedPointTicks = 604800u * 100u;
// An aircraft that touched down where its ground reports are not mirrored
// rolls out on made-up points for this long (seconds) and then leaves.
inline constexpr double kRollOutAwaySeconds = 30.0;

// The tick counter of the driver.
uint32_t gf_tickNow();
// Ticks until the point is due, at least kMinSegmentTicks.
int32_t gf_ticksToPoint(const PathPoint& point);
// round(distance x 360000 / speed) in ticks; a speed at or below 0 or not
// finite gives kMinSegmentTicks. Throws gsl::narrowing_error on overflow.
int32_t gf_ticksFor(double distanceNm, double speedKt);
// Initial bearing (radians) and distance (nautical miles) from one point to another.
double lf_bearing(const PathPoint& from, const PathPoint& to);
double lf_distance(const PathPoint& a, const PathPoint& b);
// The two points lie on each other (gf_samePlace of their positions).
bool gf_samePlace(const PathPoint& a, const PathPoint& b);
// Re-timing bounds: both set while the situation changes (delay 5000 on a
// take-off roll), lowered by 100 toward 1000 while nothing happens.
void gf_resetRetimeBounds(LiveAc& ac);
void gf_lowerRetimeBounds(LiveAc& ac);
// The made-up points end: their count is cleared and the bounds are set again.
void lf_endExtension(LiveAc& ac);

// The queue becomes one point at the aircraft's own position, due at the next tick.
void gf_startAgainHere(LiveAc& ac);
// A new report of a known aircraft. Logs and throws on an exception.
void decodeExisting(LiveAc& ac, PathPoint point);
bool checkExtendingSituations(LiveAc& ac, PathPoint& point);
bool lf_checkSamePosition(LiveAc& ac, PathPoint& point);
bool checkNewPosDuringLanding(LiveAc& ac, PathPoint& point);
bool lf_checkArrivedAtStand(LiveAc& ac, PathPoint& point);
void lf_resumeFromStand(LiveAc& ac);

// The front point is due: step to the next one, or decide what happens when
// the queue runs dry.
void lf_nextPathPoint(LiveAc& ac);
void lf_stepToNextPoint(LiveAc& ac);
// True when the aircraft stays (points were made up or it waits).
bool lf_whenPathRunsDry(LiveAc& ac);
void lf_extendPath(LiveAc& ac, int32_t count);
// Touched down where its ground reports are not mirrored: the queue becomes
// the aircraft's own position, due now, and it takes no more reports; the
// made-up points of its roll-out follow and then it leaves.
void gf_rollOutAndLeave(LiveAc& ac);
// The second point due that many ticks from now, within the bounds.
void lf_retimeNextPoint(LiveAc& ac, int32_t ticks);
void lf_retimeNextPointAir(LiveAc& ac);
// The speed of the segment from the front to the second point (knots).
double lf_segmentSpeed(const PathPoint& from, const PathPoint& to);

}  // namespace vorn
