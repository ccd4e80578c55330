#include "app/traffic_run.h"

#include <chrono>
#include <thread>

#include "core/run_flags.h"

namespace vorn {

namespace {
constexpr auto kStopPollInterval = std::chrono::milliseconds(100);
}  // namespace

void lf_trafficRun(std::stop_token stopToken) {
    // Until the simulator link and the main loop exist, the run only waits for
    // its stop.
    while (!stopRequested.load() && !stopToken.stop_requested()) std::this_thread::sleep_for(kStopPollInterval);
}

void lf_resetTrafficRunState() {
    // The waiting run above keeps no state of its own yet.
}

}  // namespace vorn
