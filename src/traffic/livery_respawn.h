#pragma once
// A live aircraft that is created again under another livery: its object is
// removed and, when the simulator reports it gone, it goes back to buffer and
// is spawned anew from where it is.
#include "traffic/live_aircraft.h"

namespace vorn {

void liveryRespawn(LiveAc& aircraft);
// Its old object is gone: back to buffer, to be created again with its new
// livery (no object id, no lever positions sent yet).
void gf_liveryObjectGone(LiveAc& aircraft);

}  // namespace vorn
