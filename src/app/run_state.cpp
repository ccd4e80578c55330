#include "app/run_state.h"

namespace vorn {

std::atomic<int64_t> timeSlot{0};
std::atomic<int32_t> liveMaxChoice{0};
std::atomic<int32_t> manualRange{0};
std::atomic<bool> scanNowAllowed{true};
std::atomic<bool> dbaseLoaded{false};

}  // namespace vorn
