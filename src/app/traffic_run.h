#pragma once
// The traffic run: the simulator link, the live-traffic link and readers, and
// the main loop. Returns when the run is stopping.

namespace vorn {

void lf_runTraffic();

// Before a restart: the main loop's counters, requests and flags back to their
// start values.
void lf_resetTrafficRunState();

}  // namespace vorn
