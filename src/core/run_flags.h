#pragma once
// The two process-wide flags that every thread looks at to see whether the
// current run is ending. They belong to the closing-down logic of the
// application shell but are read by the core writers, so they live here.
#include <atomic>

namespace vorn {

// The current run is to stop (first cause wins; see the exit reasons).
extern std::atomic<bool> stopRequested;
// The user clicked the window's close button.
extern std::atomic<bool> windowClosed;

// True while the run is stopping or the window has been closed.
inline bool gf_isStopping() noexcept {
    return stopRequested.load() || windowClosed.load();
}

}  // namespace vorn
