#pragma once
// The clock and the sleep of the main loop. The program uses the steady clock
// and sleep_for; tests drive a clock of their own.
#include <chrono>

namespace vorn {

class LoopClock {
public:
    using time_point = std::chrono::steady_clock::time_point;
    virtual ~LoopClock() = default;
    virtual time_point now() = 0;
    virtual void sleepFor(std::chrono::milliseconds duration) = 0;
};

LoopClock& gf_steadyLoopClock();

// Sleeps until the deadline in steps of whole milliseconds (rounded up): no
// sleep when less than a millisecond is left; never more than a day a step.
void gf_sleepUntil(LoopClock& clock, LoopClock::time_point deadline);

}  // namespace vorn
