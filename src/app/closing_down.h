#pragma once
// The end of every worker run: stop the run's threads and links, clean up,
// and either restart the worker after a countdown or end the program.
#include <chrono>
#include <functional>

namespace vorn {

// How closing down waits; the program sleeps, tests record.
using ClosingDownPause = std::function<void(std::chrono::milliseconds)>;

// The last call of every worker run: posts the main window exactly one final
// message, WM_APP+1 to restart or WM_APP+2 to quit, even when a step fails.
void lf_closingDown();
void gf_closingDownWith(const ClosingDownPause& pause);

// Counts restartDelaySeconds down on the status line, one second a step.
// False when the window was closed before or during the countdown.
bool lf_restartCountdown(const ClosingDownPause& pause);

// Sets the shared state back for the next run. False when the window was
// closed meanwhile: then no restart may follow.
bool lf_resetForRestart();

}  // namespace vorn
