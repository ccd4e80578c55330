#include "core/task_limit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>
#include <vector>

namespace vorn {
namespace {

TEST(TaskLimitTest, LimitIsTheHardwareCountButAtLeastOne) {
    EXPECT_EQ(gf_taskLimitFor(0), 1);
    EXPECT_EQ(gf_taskLimitFor(1), 1);
    EXPECT_EQ(gf_taskLimitFor(8), 8);
    EXPECT_EQ(gf_taskLimitFor(std::numeric_limits<unsigned>::max()), std::numeric_limits<int32_t>::max());

    runningTasks = 5;
    gf_resetTaskLimit(0);
    EXPECT_EQ(taskLimit.load(), 1);
    EXPECT_EQ(runningTasks.load(), 0);
    gf_resetTaskLimit();
    EXPECT_GE(taskLimit.load(), 1);
}

// One scan starting tasks the way the scans do: wait for a slot, count the
// task, start it; each task says when it is finished.
TEST(TaskLimitTest, ScanNeverRunsMoreTasksThanTheLimit) {
    gf_resetTaskLimit(3);
    std::atomic<int32_t> mostAtOnce{0};
    std::atomic<int32_t> done{0};
    std::vector<std::thread> tasks;
    for (int i = 0; i < 24; ++i) {
        gf_waitForWorkerSlot();
        const int32_t now = runningTasks.fetch_add(1) + 1;
        int32_t seen = mostAtOnce.load();
        while (now > seen && !mostAtOnce.compare_exchange_weak(seen, now)) {
        }
        tasks.emplace_back([&done] {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ++done;
            gf_workerFinished();
        });
    }
    for (std::thread& t : tasks) t.join();
    EXPECT_EQ(done.load(), 24);
    EXPECT_EQ(runningTasks.load(), 0);
    EXPECT_LE(mostAtOnce.load(), 3);
    EXPECT_GE(mostAtOnce.load(), 1);
}

// A scan at the limit sleeps until a task gives its slot back, however many
// wait.
TEST(TaskLimitTest, WaitersWakeWhenASlotFrees) {
    gf_resetTaskLimit(1);
    runningTasks = 1;
    std::atomic<int> through{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&through] {
            gf_waitForWorkerSlot();
            ++through;
        });
    gf_workerFinished();
    for (std::thread& t : waiters) t.join();
    EXPECT_EQ(through.load(), 3);
    EXPECT_EQ(runningTasks.load(), 0);
    gf_resetTaskLimit();
}

}  // namespace
}  // namespace vorn
