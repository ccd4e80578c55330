#include "traffic/loop_state.h"

namespace vorn {

std::mutex loopMutex;
bool loopRunning = false;

}  // namespace vorn
