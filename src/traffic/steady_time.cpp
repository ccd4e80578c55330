/*
 * Returns steady-clock time in 100 ns units through a replaceable function pointer;
 * gf_setSteadyClock swaps that function, and a null pointer restores the real clock.
 */
#include "traffic/steady_time.h"

#include <chrono>

namespace vorn {
namespace {

int64_t lf_realSteadyNow() {
    using Units = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
    return std::chrono::duration_cast<Units>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int64_t (*gClock)() = &lf_realSteadyNow;

}  // namespace

int64_t gf_steadyNow() { return gClock(); }

void gf_setSteadyClock(int64_t (*clock)()) { gClock = clock ? clock : &lf_realSteadyNow; }

}  // namespace vorn
