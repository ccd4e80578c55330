#pragma once
// The steady time at which live aircraft park, in 100 ns units. Tests put a
// clock of their own in place.
#include <cstdint>

namespace vorn {

inline constexpr int64_t kSteadyUnitsPerMinute = 600'000'000;

int64_t gf_steadyNow();
// nullptr puts the steady clock back.
void gf_setSteadyClock(int64_t (*clock)());

}  // namespace vorn
