#pragma once
// The ground step of a live aircraft: the shape and timing of the next
// segment on the ground (straight, a quadratic curve around a corner, or a
// mid point where the speed changes), and the start of parking and departures
// from a stand. Worker thread only.
#include <cstdint>

#include "traffic/live_aircraft.h"

namespace vorn {

// The point lies on the position (gf_samePlace).
bool gf_liesOn(const PathPoint& a, double lat, double lon);
bool gf_hasCurve(const LiveAc& aircraft);
// The smallest angle between two directions in radians, in degrees (0..180).
double gf_angleBetweenDeg(double aRad, double bRad);

// One ground step from the front point F to the second point N (at least two
// points queued): push-back steps, departures from the stand, curves and mid
// points, parking, then the timing of the next segment.
void lf_groundStep(LiveAc& aircraft);
// Times the segment from F to N and the turn rate of the turn on it.
void lf_groundTiming(LiveAc& aircraft);
// Inserts the point halfway between F and N behind F.
void lf_insertMidPoint(LiveAc& aircraft);
// Replaces the corner at N by a curve from the aircraft over N to the third point.
void lf_makeCurve(LiveAc& aircraft);
// A mid point where the speed between F and N changes by more than 5 kt over at least 100 m.
void lf_checkSpeedChange(LiveAc& aircraft);

}  // namespace vorn
