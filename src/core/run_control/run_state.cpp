#include "core/run_control/run_state.h"

#include "core/settings.h"

namespace vorn {

std::atomic<int64_t> timeSlot{0};
std::atomic<int32_t> liveMaxChoice{kMaxAircraftDefault};
std::atomic<int32_t> manualRange{kRangeDefault};
std::atomic<bool> scanNowAllowed{true};
std::atomic<bool> dbaseLoaded{false};

}  // namespace vorn
