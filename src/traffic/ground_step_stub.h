#pragma once
// The ground steps that the path-point and movement code call: one step on
// the ground toward the next point, the arrival at a stand, and the stand
// knowledge an aircraft leaves behind. The taxi code puts the real ones in
// place; until then a ground point is followed in a straight line and no
// stand is learned or reached.
#include <cstdint>

#include "traffic/live_aircraft.h"

namespace vorn {

// One step on the ground (the aircraft has onGround set): shapes and times
// the way to the second path point.
void lf_groundStep(LiveAc& ac);
// The queue ran dry in phase parking: the aircraft parks or goes on taxiing.
void lf_arriveAtStand(LiveAc& ac);
// The aircraft leaves: its stand may be learned (notFlying: on the ground).
void lf_learnStandOnLeaving(LiveAc& ac, bool notFlying);
// Records a stand option for the aircraft at the weekday and half hour;
// true when one was recorded.
bool lt_addStandOption(uint32_t standId, LiveAc& ac, uint64_t weekdayAndHalfHour, bool mapFlag);

}  // namespace vorn
