#include "core/run_control/exit_reason.h"

#include <mutex>

#include "core/run_flags.h"

namespace vorn {

std::atomic<ExitReason> exitReason{ExitReason::NotYetSet};
std::atomic<int32_t> restartDelaySeconds{0};
std::atomic<bool> restartPending{false};

namespace {
// Orders the close button against the reset before a restart and against the
// install-path restart; every other cause only needs the atomic exchange.
std::mutex closeMutex;
bool installPathAwaited = false;  // guarded by closeMutex
}  // namespace

std::string_view gf_exitReasonName(ExitReason reason) noexcept {
    const auto index = static_cast<uint32_t>(reason);
    return index < kExitReasonNames.size() ? kExitReasonNames[index] : "UNKNOWN";
}

bool gf_requestStop(ExitReason reason, int32_t delaySeconds) noexcept {
    // Only the cause that wins the exchange writes, so the reason and its delay
    // always belong to the same cause.
    if (stopRequested.exchange(true)) return false;
    restartDelaySeconds.store(delaySeconds);
    exitReason.store(reason);
    return true;
}

void gf_requestUserClose() noexcept {
    std::lock_guard lock(closeMutex);
    windowClosed.exchange(true);
    stopRequested.exchange(true);
    ExitReason expected = ExitReason::NotYetSet;
    exitReason.compare_exchange_strong(expected, ExitReason::UserClosedSim);
}

void gf_stopSeenDuringStartUp() noexcept {
    stopRequested.exchange(true);
    ExitReason expected = ExitReason::NotYetSet;
    exitReason.compare_exchange_strong(expected, ExitReason::UserClosedSim);
}

void gf_recordSystemError(bool firstCauseOnly) noexcept {
    if (firstCauseOnly) {
        gf_requestStop(ExitReason::SystemError, 0);
        return;
    }
    stopRequested.exchange(true);
    restartDelaySeconds.store(0);
    exitReason.store(ExitReason::SystemError);
}

void gf_awaitInstallPath() noexcept {
    std::lock_guard lock(closeMutex);
    installPathAwaited = true;
}

bool gf_requestInstallPathRestart() noexcept {
    if (gf_requestStop(ExitReason::NewSettings, kNewInstallPathDelaySeconds)) return true;
    std::lock_guard lock(closeMutex);
    if (!installPathAwaited || exitReason.load() != ExitReason::SystemError) return false;
    installPathAwaited = false;
    // The delay first: closing down reads it after it has seen the new reason.
    restartDelaySeconds.store(kNewInstallPathDelaySeconds);
    exitReason.store(ExitReason::NewSettings);
    return true;
}

bool gf_clearStopUnlessClosed() noexcept {
    std::lock_guard lock(closeMutex);
    if (windowClosed.load()) return false;
    installPathAwaited = false;
    exitReason.store(ExitReason::NotYetSet);
    restartDelaySeconds.store(0);
    stopRequested.store(false);
    return true;
}

}  // namespace vorn
