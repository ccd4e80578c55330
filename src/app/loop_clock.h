#pragma once
// The clock and the sleep of the main loop. The program uses the steady clock
// and sleep_for; tests drive a clock of their own.
#include <chrono>
#include <cstdint>

namespace vorn {

class LoopClock {
public:
    using time_point = std::chrono::steady_clock::time_point;
    virtual ~LoopClock() = default;
    virtual time_point now() = 0;
    virtual void sleepFor(std::chrono::milliseconds duration) = 0;
};

LoopClock& gf_steadyLoopClock();

// The step of a sleep.
inline constexpr std::chrono::milliseconds kSleepStep{1};

// Sleeps until the deadline in steps of whole milliseconds (rounded up): no
// sleep when less than a millisecond (kSleepStep) is left; never more than a
// day a step.
void gf_sleepUntil(LoopClock& clock, LoopClock::time_point deadline);

// The ticks of the live traffic on the steady clock. Tick k of a run of the
// schedule falls at its start + k periods; a wake runs every tick whose time
// has come, so a late wake catches up the ticks it missed and everything the
// traffic counts in ticks keeps its real duration. A backlog beyond
// kMaxTickBacklog (the program did not get the processor for seconds) is
// given up rather than played in a burst.
class TickSchedule {
public:
    using time_point = LoopClock::time_point;

    // At most this many ticks wait to be caught up.
    static constexpr int64_t kMaxTickBacklog = 300;  // 3 s of 10 ms ticks
    // At most this many ticks run in one wake (the next wake follows at once).
    static constexpr int32_t kMaxTicksPerWake = 50;  // 0.5 s

    explicit TickSchedule(std::chrono::nanoseconds period) : period_(period) {}

    // Counting starts again: the first tick falls at `first`.
    void restart(time_point first);
    // The ticks due by `now` and not yet run, at most kMaxTicksPerWake; they
    // count as run. The part of the backlog beyond kMaxTickBacklog is given up.
    int32_t takeDue(time_point now);
    // When the next tick falls.
    time_point nextTick() const { return start_ + period_ * taken_; }
    // Ticks given up since the previous call.
    uint64_t takeGivenUp();

private:
    std::chrono::nanoseconds period_;
    time_point start_{};
    int64_t taken_ = 0;
    uint64_t givenUp_ = 0;
};

}  // namespace vorn
