#include "core/run_flags.h"

namespace vorn {

std::atomic<bool> stopRequested{false};
std::atomic<bool> windowClosed{false};

}  // namespace vorn
