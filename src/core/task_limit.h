#pragma once
// The soft limit on scan tasks that run at once. A scan waits for a slot,
// increments runningTasks itself when it starts a task, and the task calls
// gf_workerFinished when it ends. Two scans waiting at the same time may both
// start, so the limit is a soft one.
#include <atomic>
#include <cstdint>

namespace vorn {

extern std::atomic<int32_t> runningTasks;
extern std::atomic<int32_t> taskLimit;

// The limit for a hardware thread count: the count, but at least 1 (the
// count reads 0 when the system cannot tell).
int32_t gf_taskLimitFor(unsigned hardwareThreads);

// Sets taskLimit from the hardware thread count and runningTasks to 0; each
// worker run does this before any scan.
void gf_resetTaskLimit(unsigned hardwareThreads);
void gf_resetTaskLimit();

// Returns once runningTasks is below taskLimit. Sleeps until a task ends (or
// the limit is reset), looking again at the latest every 50 ms.
void gf_waitForWorkerSlot();
// A task has ended: runningTasks - 1, and a waiting scan wakes.
void gf_workerFinished();

}  // namespace vorn
