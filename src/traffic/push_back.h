#pragma once
// Leaving a stand: the push back with its turn to the side the next report
// shows, and the pull-out forward. Worker thread only.
#include "traffic/live_aircraft.h"

namespace vorn {

// A push back runs this many stand radii straight back before it turns.
inline constexpr double kPushBackRadii = 2.5;

// Plans the push back from the stand: straight back, a mid point, and the end
// of the turn one half wingspan to either side (one kept for later).
void lf_pushBack(LiveAc& aircraft);
// One ground step while pushing back: the turn (or the straight end), then
// engines on and pushed back.
void lf_pushBackStep(LiveAc& aircraft);
// Drives forward out of the stand, two half wingspans ahead of it.
void lf_pullOut(LiveAc& aircraft);

}  // namespace vorn
