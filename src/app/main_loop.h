#pragma once
// The main loop of a traffic run: a wake every 10 ms that drives the live
// traffic (a late wake catches up the ticks it missed), the one-second work
// paced by the simulator's once-per-second data, and the tasks that fall on
// counted seconds.
#include <cstdint>

#include "app/loop_clock.h"
#include "app/loop_driver.h"

namespace vorn {

inline constexpr std::chrono::nanoseconds kLoopPeriod{10'000'000};

// Runs until a wake finds the run stopping or the window closed.
void lf_mainLoop(LoopDriver& driver, LoopClock& clock);
// One wake that runs the traffic driver driverTicks times (the ticks whose
// time has come; none on a wake before its tick): true to go on, false to end
// the loop.
bool lf_tick(LoopDriver& driver, int32_t driverTicks);
// A wake of one tick.
bool lf_tick(LoopDriver& driver);
// The work of each second.
void lf_oneSecond(LoopDriver& driver);
// The tasks of a second n that is a multiple of 15.
void lf_periodicTasks(LoopDriver& driver, int32_t n);
// A wake while the simulation does not run (or a request failed).
void lf_flightNotRunning(LoopDriver& driver);
// Serves a pending "Re-read" once the static parking is not being computed.
void lf_handleRereadRequest(LoopDriver& driver);

// The second stage of a static renewal is due (set on the first stage).
bool gf_staticRenewalStage();
// Before a restart (and in tests): the loop's own state back to its start.
void lf_resetMainLoopState();

}  // namespace vorn
