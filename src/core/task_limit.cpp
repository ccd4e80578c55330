#include "core/task_limit.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

namespace vorn {

namespace {

// A waiter looks again at least this often, even without a wake-up: covers
// counts that change without gf_workerFinished (a reset, a test's store).
constexpr auto kSlotRecheckInterval = std::chrono::milliseconds(50);

// Only the hand-over of a wake-up: the counts themselves stay atomics.
std::mutex slotMutex;
std::condition_variable slotFreed;

void lf_wakeSlotWaiters() {
    // Taking the mutex orders the change before a waiter's next look: a waiter
    // between its look and its sleep cannot miss the wake-up.
    { std::lock_guard lock(slotMutex); }
    slotFreed.notify_all();
}

}  // namespace

int32_t gf_taskLimitFor(unsigned hardwareThreads) {
    const unsigned capped = std::min<unsigned>(hardwareThreads, std::numeric_limits<int32_t>::max());
    return std::max<int32_t>(1, static_cast<int32_t>(capped));
}

std::atomic<int32_t> runningTasks{0};
std::atomic<int32_t> taskLimit{gf_taskLimitFor(std::thread::hardware_concurrency())};

void gf_resetTaskLimit(unsigned hardwareThreads) {
    taskLimit.store(gf_taskLimitFor(hardwareThreads));
    runningTasks.store(0);
    lf_wakeSlotWaiters();
}

void gf_resetTaskLimit() { gf_resetTaskLimit(std::thread::hardware_concurrency()); }

void gf_waitForWorkerSlot() {
    std::unique_lock lock(slotMutex);
    while (runningTasks.load() >= taskLimit.load()) slotFreed.wait_for(lock, kSlotRecheckInterval);
}

void gf_workerFinished() {
    runningTasks.fetch_sub(1);
    lf_wakeSlotWaiters();
}

}  // namespace vorn
