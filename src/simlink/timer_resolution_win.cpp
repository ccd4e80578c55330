/*
 * Asks Windows for 1 ms timer resolution for the object's lifetime.
 */
#include <windows.h>
#include <timeapi.h>

#include "simlink/timer_resolution.h"

namespace vorn {

TimerResolution::TimerResolution() { ::timeBeginPeriod(1); }
TimerResolution::~TimerResolution() { ::timeEndPeriod(1); }

}  // namespace vorn
