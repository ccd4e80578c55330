#pragma once
// Until the per-tick movement lands: the path-point timing of a live aircraft
// that the ground step uses (the segment speed, the re-timing of the next
// point within its bounds and the coming turn).
#include <cstdint>

#include "traffic/live_aircraft.h"

namespace vorn {

// Ticks of 10 ms for a distance (nm) at a speed (kt): round(d * 360000 / v).
inline constexpr double kTicksPerHour = 360000.0;
// A due tick is never less than this many ticks ahead.
inline constexpr int32_t kMinSegmentTicks = 25;

// round(d * 360000 / v) ticks for a distance (nm) at a speed (kt); a time
// that is no whole 32-bit number throws gsl::narrowing_error.
int32_t gf_ticksFor(double distanceNm, double speedKt);
// The speed (kt) between the front and the second point.
double lf_segmentSpeed(const LiveAc& aircraft);
// The second point becomes due this many ticks from now, held within the
// re-timing bounds while no extension runs and never before now.
void lf_retimeNextPoint(LiveAc& aircraft, int64_t ticks);
// The bearing from the second to the third point less the heading, in
// (-pi, pi]; 0 with fewer than three points.
double lf_nextTurn(const LiveAc& aircraft);

}  // namespace vorn
