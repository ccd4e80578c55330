#pragma once
// Why a worker run ends, and the first-cause rule that sets it.
#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>

namespace vorn {

enum class ExitReason : uint32_t {
    NotYetSet = 0,
    SimWasClosed = 1,
    NewFlight = 2,
    NewSettings = 3,
    UserClosedSim = 4,
    SimConnectError = 5,
    ReaderError = 6,
    SystemError = 7,
};

inline constexpr std::array<std::string_view, 8> kExitReasonNames{
    "NOT YET SET",      "SIM WAS CLOSED",   "NEW FLIGHT",   "NEW SETTINGS",
    "USER CLOSED SIM",  "SIMCONNECT ERROR", "READER ERROR", "SYSTEM ERROR"};

std::string_view gf_exitReasonName(ExitReason reason) noexcept;

// Restart countdowns (seconds) that the causes ask for.
inline constexpr int32_t kNewInstallPathDelaySeconds = 3;
inline constexpr int32_t kScanSwitchedOnDelaySeconds = 2;
inline constexpr int32_t kSimConnectErrorDelaySeconds = 9;
inline constexpr int32_t kReaderErrorDelaySeconds = 15;
// A new flight ends the program; its delay is never counted down.
inline constexpr int32_t kNewFlightDelaySeconds = 30;

// Whether a run that ends for this reason restarts.
constexpr bool gf_restartsAfter(ExitReason reason) {
    return reason == ExitReason::NewSettings || reason == ExitReason::SimConnectError ||
           reason == ExitReason::ReaderError;
}

// The reason of the current run; written only through the functions below.
extern std::atomic<ExitReason> exitReason;
// Seconds of the restart countdown that the first cause asked for.
extern std::atomic<int32_t> restartDelaySeconds;
// The run that ended asked for a restart; the next run skips the version check.
extern std::atomic<bool> restartPending;

// First cause wins: when the stop flag is already set nothing changes and false
// is returned; otherwise the flag is set and the reason and delay are written.
bool gf_requestStop(ExitReason reason, int32_t delaySeconds) noexcept;

// The window's close button (and the start-up when it finds the run stopping):
// sets the closed and stop flags unconditionally and the reason "USER CLOSED SIM"
// only while no reason is set.
void gf_requestUserClose() noexcept;

// The worker found the run stopping during its start-up: the stop flag set and
// "USER CLOSED SIM" only while no reason is set. Unlike the close button it
// leaves windowClosed alone, so that a restarting cause still restarts.
void gf_stopSeenDuringStartUp() noexcept;

// The worker's error handlers: the run ends with "SYSTEM ERROR". With
// firstCauseOnly the first-cause rule applies (delay 0); otherwise the reason
// is written whatever an earlier cause wrote. Either way the stop flag ends up
// set, so that no later cause replaces the error.
void gf_recordSystemError(bool firstCauseOnly) noexcept;

// The run ended because no usable install path was found; a path typed in the
// install-path box may restart it (see gf_requestInstallPathRestart).
void gf_awaitInstallPath() noexcept;

// An existing install path was entered: restarts the run after 3 seconds.
// Follows the first-cause rule, except that a run that ended with "SYSTEM
// ERROR" for want of an install path is turned into "NEW SETTINGS" (its
// closing down is waiting for exactly this). True when a restart was arranged.
bool gf_requestInstallPathRestart() noexcept;

// Before a restart: stop flag, reason and delay back to their start values,
// unless the window was closed meanwhile (then false and nothing changes).
// A close click either happens before (and wins) or after (and stops the next run).
bool gf_clearStopUnlessClosed() noexcept;

}  // namespace vorn
