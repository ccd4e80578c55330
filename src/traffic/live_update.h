#pragma once
// The update of one live aircraft per tick, its starting configuration when
// its simulator object becomes ours, and its motion over one tick.
#include "traffic/live_aircraft.h"

namespace vorn {

// One tick: spawning of a buffered aircraft, stepping and moving an active
// one, and its position for the simulator. An exception removes the
// aircraft from the simulator (once) and is logged. Returns whether the
// record was flagged for erasure.
bool updateLiveAc(LiveAc& ac);
// Puts a newly matched object into its starting configuration; status active.
void lf_activateLiveAc(LiveAc& ac);
// Moves the aircraft one tick toward its next point.
void lf_moveOneTick(LiveAc& ac);
// Holds the position and attitude within their ranges (latitude [-90, 90],
// longitude (-180, 180], heading [0, 2 pi), bank and pitch within the
// category's limits); throws std::runtime_error for a value that is not finite.
void gf_checkPosition(LiveAc& ac);

}  // namespace vorn
