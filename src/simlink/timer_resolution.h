#pragma once
// Raises the system timer resolution to 1 ms for its lifetime, so that 1 ms
// sleeps of the dispatch loop are close to 1 ms.
namespace vorn {

class TimerResolution {
public:
    TimerResolution();
    ~TimerResolution();
    TimerResolution(const TimerResolution&) = delete;
    TimerResolution& operator=(const TimerResolution&) = delete;
};

}  // namespace vorn
