#pragma once
// Process-wide values that every start-up sets for the rest of the run.
#include <atomic>
#include <cstdint>

namespace vorn {

// Weekday and half-hour slot of the start-up (gf_weekdayAndHalfHour).
extern std::atomic<int64_t> timeSlot;
// MAX_LIVE_SEL as the start-up found it; the parking side restores it.
extern std::atomic<int32_t> liveMaxChoice;
// RANGE as the start-up found it: the run's initial (manual) range.
extern std::atomic<int32_t> manualRange;
// True until the live-traffic application connects: a scan switched on until
// then restarts the run at once.
extern std::atomic<bool> scanNowAllowed;
// Set once the aircraft database has been read; a restart keeps it.
extern std::atomic<bool> dbaseLoaded;

}  // namespace vorn
