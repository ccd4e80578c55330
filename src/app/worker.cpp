#include "app/worker.h"

#include <chrono>
#include <thread>

#include "app/closing_down.h"
#include "core/run_flags.h"

namespace vorn {

std::atomic<bool> workerFinished{true};

namespace {
// How often a waiting worker looks at the stop flags.
constexpr auto kStopPollInterval = std::chrono::milliseconds(100);
}  // namespace

void lf_workerThread(std::stop_token stopToken) {
    // The start-up sequence and the traffic run come here; until then the run
    // only waits for the user to close the window.
    while (!stopRequested.load() && !stopToken.stop_requested()) std::this_thread::sleep_for(kStopPollInterval);
    lf_closingDown();
}

}  // namespace vorn
