#include "app/worker.h"

#include "app/closing_down.h"
#include "app/traffic_run.h"

namespace vorn {

std::atomic<bool> workerFinished{true};

void lf_workerThread(std::stop_token stopToken) {
    lf_trafficRun(stopToken);
    lf_closingDown();
}

}  // namespace vorn
