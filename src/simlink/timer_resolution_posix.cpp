// Portable stand-in: other systems sleep finely enough.
#include "simlink/timer_resolution.h"

namespace vorn {

TimerResolution::TimerResolution() = default;
TimerResolution::~TimerResolution() = default;

}  // namespace vorn
