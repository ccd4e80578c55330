#pragma once
// Soft learning of stands from aircraft that leave the park airport without
// a stand of their own. Worker thread only.
#include <cstdint>

#include "traffic/live_aircraft.h"

namespace vorn {

// Within 5 nm of the park airport, low (or not flying) and without a stand:
// the aircraft's stand knowledge is recorded (lf_learnKnownStand).
void lf_learnStandOnLeaving(LiveAc& aircraft, bool notFlying);
// Records at a stand that already knows the aircraft at this weekday and half
// hour, or else, rate-limited and when no option matches around this half
// hour, at a stand the statistics choose.
void lf_learnKnownStand(LiveAc& aircraft, int64_t weekdayAndHalfHour, bool mapFlag);

}  // namespace vorn
