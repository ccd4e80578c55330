// The wait for a scan-task slot, measured by the waiting thread's own
// processor time (a clock the native build has).
#include "core/task_limit.h"

#include <gtest/gtest.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace vorn {
namespace {

using namespace std::chrono_literals;

// How long the test holds the only slot, and the most processor time the
// waiting thread may take meanwhile (a loop of short sleeps takes about a
// fifth of it natively, and all of it where such sleeps return at once).
constexpr auto kSlotHeld = 300ms;
constexpr auto kMostWaitingCpu = 15ms;

std::chrono::nanoseconds lf_threadCpuTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

TEST(TaskLimitPosixTest, AScanWaitingForASlotSleeps) {
    gf_resetTaskLimit(1);
    runningTasks = 1;
    std::atomic<bool> waiting{false};
    std::chrono::nanoseconds waitingCpu{};
    std::thread waiter([&] {
        const auto start = lf_threadCpuTime();
        waiting = true;
        gf_waitForWorkerSlot();
        waitingCpu = lf_threadCpuTime() - start;
    });
    while (!waiting.load()) std::this_thread::yield();
    // The measured span: the slot stays taken this long.
    std::this_thread::sleep_for(kSlotHeld);
    gf_workerFinished();
    waiter.join();
    EXPECT_LT(waitingCpu, kMostWaitingCpu);
    gf_resetTaskLimit();
}

}  // namespace
}  // namespace vorn
