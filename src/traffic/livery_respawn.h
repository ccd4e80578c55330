#pragma once
// The livery respawn of a live aircraft: its object is removed and the
// aircraft is created again, where it is, under a new livery.
#include "traffic/live_aircraft.h"

namespace vorn {

// Keeps the aircraft's place and heading in its queue, sets the status
// liveryrespawn and queues the removal of its object.
void liveryRespawn(LiveAc& aircraft);

}  // namespace vorn
