#include "app/exit_reason.h"

#include "core/run_flags.h"

namespace vorn {

std::atomic<ExitReason> exitReason{ExitReason::NotYetSet};
std::atomic<int32_t> restartDelaySeconds{0};
std::atomic<bool> restartPending{false};

std::string_view gf_exitReasonName(ExitReason reason) noexcept {
    const auto index = static_cast<uint32_t>(reason);
    return index < kExitReasonNames.size() ? kExitReasonNames[index] : "UNKNOWN";
}

bool gf_requestStop(ExitReason reason, int32_t delaySeconds) noexcept {
    // Only the cause that wins the exchange writes, so the reason and its delay
    // always belong to the same cause.
    if (stopRequested.exchange(true)) return false;
    exitReason.store(reason);
    restartDelaySeconds.store(delaySeconds);
    return true;
}

void gf_requestUserClose() noexcept {
    windowClosed.exchange(true);
    stopRequested.exchange(true);
    ExitReason expected = ExitReason::NotYetSet;
    exitReason.compare_exchange_strong(expected, ExitReason::UserClosedSim);
}

}  // namespace vorn
