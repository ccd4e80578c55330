#include "app/loop_clock.h"

#include <algorithm>
#include <thread>

namespace vorn {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kLongestSleep{86'400'000};

class SteadyLoopClock final : public LoopClock {
public:
    time_point now() override { return std::chrono::steady_clock::now(); }
    // sleep_for, not sleep_until: with mingw the latter returns early.
    void sleepFor(milliseconds duration) override { std::this_thread::sleep_for(duration); }
};

}  // namespace

LoopClock& gf_steadyLoopClock() {
    static SteadyLoopClock clock;
    return clock;
}

void gf_sleepUntil(LoopClock& clock, LoopClock::time_point deadline) {
    if (std::chrono::duration_cast<milliseconds>(deadline - clock.now()).count() <= 0) return;
    for (;;) {
        const LoopClock::time_point now = clock.now();
        if (now >= deadline) return;
        clock.sleepFor(std::min(std::chrono::ceil<milliseconds>(deadline - now), kLongestSleep));
    }
}

void TickSchedule::restart(time_point first) {
    start_ = first;
    taken_ = 0;
}

int32_t TickSchedule::takeDue(time_point now) {
    if (now < start_) return 0;
    const int64_t reached = (now - start_) / period_ + 1;
    int64_t due = reached - taken_;
    if (due > kMaxTickBacklog) {
        const int64_t excess = due - kMaxTickBacklog;
        start_ += period_ * excess;
        givenUp_ += static_cast<uint64_t>(excess);
        due = kMaxTickBacklog;
    }
    const auto run = static_cast<int32_t>(std::clamp<int64_t>(due, 0, kMaxTicksPerWake));
    taken_ += run;
    return run;
}

uint64_t TickSchedule::takeGivenUp() {
    const uint64_t count = givenUp_;
    givenUp_ = 0;
    return count;
}

}  // namespace vorn
