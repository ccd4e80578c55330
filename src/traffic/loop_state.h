#pragma once
// The main loop's running flag, shared with the Traffic Reader, which queues
// reports only while it is set.
#include <mutex>

namespace vorn {

extern std::mutex loopMutex;
// Guarded by loopMutex.
extern bool loopRunning;

}  // namespace vorn
