#pragma once
// The traffic run: the simulator link, the live-traffic link and readers, and
// the main loop. Returns when the run is stopping.
#include <stop_token>

namespace vorn {

void lf_trafficRun(std::stop_token stopToken);

}  // namespace vorn
