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

}  // namespace vorn
