#include "app/closing_down.h"

#include <fmt/format.h>

#include "app/exit_reason.h"
#include "app/worker.h"
#include "app/window/window_surface.h"
#include "core/log.h"

namespace vorn {

void lf_closingDown() {
    gf_logLine(fmt::format("Exiting: {}", gf_exitReasonName(exitReason.load())));
    restartPending.store(false);
    workerFinished.store(true);
    gf_postToMainWindow(kMsgQuit);
}

}  // namespace vorn
