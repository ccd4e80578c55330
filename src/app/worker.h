#pragma once
// The worker thread: one run of the program from start-up to closing down.
#include <atomic>
#include <stop_token>

namespace vorn {

// The body of a worker thread. Its very last action posts the main window
// WM_APP+1 (restart) or WM_APP+2 (quit).
void lf_workerThread(std::stop_token stopToken);

// Set by a worker just before it posts its last message; cleared when a new
// worker starts. The window joins a previous worker only once it is set.
extern std::atomic<bool> workerFinished;

}  // namespace vorn
