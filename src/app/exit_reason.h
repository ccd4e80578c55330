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

}  // namespace vorn
