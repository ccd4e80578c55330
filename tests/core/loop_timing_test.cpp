#include "core/loop_timing.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vorn {
namespace {

using std::chrono::milliseconds;

class LoopTimingTest : public ::testing::Test {
protected:
    LoopTiming::time_point now{};
    LoopTiming timing{std::chrono::seconds(1), [this] { return now; }};

    void SetUp() override { timing.attach(); }

    // A wake `late` after its time that spends `update` moving aircraft, of
    // which `wait` waiting for the simulator queue's lock, and `rest` in the
    // loop itself; the next wake is due 10 ms after this one was.
    std::optional<std::string> wake(milliseconds late, milliseconds update, milliseconds wait, milliseconds rest,
                                    int32_t ticks = 1) {
        const LoopTiming::time_point due = now;
        now += late;
        timing.beginWake(due);
        {
            const LoopStageScope stage(LoopStage::AircraftUpdate);
            now += update - wait;
            const LoopStageScope lock(LoopStage::SimQueueLock);
            now += wait;
        }
        now += rest;
        auto line = timing.endWake(ticks, 0);
        now = due + milliseconds(10);
        return line;
    }
};

TEST_F(LoopTimingTest, ALineAPeriodCountsWakesAndTicksAndNamesTheLongestWakeByItsStages) {
    ASSERT_FALSE(wake(milliseconds(0), milliseconds(2), milliseconds(0), milliseconds(1)));
    // The longest wake: 40 ms waiting for the lock inside a 45 ms update.
    ASSERT_FALSE(wake(milliseconds(3), milliseconds(45), milliseconds(40), milliseconds(0), 5));
    std::optional<std::string> line;
    // The line comes with the wake that ends a second after the first began.
    for (int i = 0; i < 99 && !line; ++i) line = wake(milliseconds(0), milliseconds(1), milliseconds(0), milliseconds(0));
    ASSERT_TRUE(line);
    EXPECT_NE(line->find("Loop timing 1.0 s: 101 wakes (100.9/s), 105 ticks (104.9/s), 0 given up, at most 5 in a wake"),
              std::string::npos)
        << *line;
    EXPECT_NE(line->find("longest wake 45.0 ms (sim queue lock 40.0 ms, aircraft update 5.0 ms)"), std::string::npos)
        << *line;
    EXPECT_NE(line->find("latest wake 3.0 ms after its time"), std::string::npos) << *line;
    // The next period starts empty.
    line.reset();
    for (int i = 0; i < 100 && !line; ++i) line = wake(milliseconds(0), milliseconds(1), milliseconds(0), milliseconds(0));
    ASSERT_TRUE(line);
    EXPECT_NE(line->find("at most 1 in a wake"), std::string::npos) << *line;
    EXPECT_NE(line->find("longest wake 1.0 ms (aircraft update 1.0 ms)"), std::string::npos) << *line;
}

// Sets or (with nullptr) removes one variable of this process's environment.
void setEnvironment(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value ? value : "");
#else
    if (value) {
        ::setenv(name, value, 1);
    } else {
        ::unsetenv(name);
    }
#endif
}

TEST(LoopTimingPeriod, ComesFromTheEnvironment) {
    struct Case {
        const char* value;
        std::optional<std::chrono::seconds> period;
    };
    const Case cases[] = {{nullptr, std::nullopt},
                          {"", std::nullopt},
                          {"0", std::nullopt},
                          {"x", std::nullopt},
                          {"5s", std::nullopt},
                          {"1", kDefaultLoopTimingPeriod},
                          {"10", std::chrono::seconds(10)},
                          {"999999", std::chrono::seconds(86'400)}};
    for (const Case& c : cases) {
        setEnvironment(kLoopTimingVariable, c.value);
        EXPECT_EQ(gf_loopTimingPeriodFromEnvironment(), c.period) << (c.value ? c.value : "(unset)");
    }
    setEnvironment(kLoopTimingVariable, nullptr);
}

}  // namespace
}  // namespace vorn
