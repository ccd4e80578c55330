#include "core/run_control/stop_causes.h"

#include <fmt/format.h>

#include "core/log.h"
#include "core/panel/status_line.h"
#include "core/product.h"
#include "core/run_control/exit_reason.h"
#include "core/run_flags.h"
#include "core/time_text.h"

namespace vorn {

bool gf_simNoLongerConnected() {
    if (stopRequested.load()) return true;
    gf_logLine(fmt::format("{} Flight Simulator no longer connected, {} will stop ...", gf_timeOfDayNow(), kProgramId));
    return !gf_requestStop(ExitReason::SimWasClosed, 0);
}

void gf_reportReaderStopped(std::string_view readerName, std::string_view errorText) {
    gf_setStatusLine(fmt::format("The {} has stopped with error: {}", readerName, errorText), true);
    gf_requestStop(ExitReason::ReaderError, kReaderErrorDelaySeconds);
}

}  // namespace vorn
