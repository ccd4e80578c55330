#include "core/task_limit.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

namespace vorn {

namespace {

constexpr auto kSlotPollInterval = std::chrono::microseconds(10);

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
}

void gf_resetTaskLimit() { gf_resetTaskLimit(std::thread::hardware_concurrency()); }

void gf_waitForWorkerSlot() {
    // sleep_for, not sleep_until: the latter returns early with some runtimes.
    while (runningTasks.load() >= taskLimit.load()) std::this_thread::sleep_for(kSlotPollInterval);
}

void gf_workerFinished() { runningTasks.fetch_sub(1); }

}  // namespace vorn
