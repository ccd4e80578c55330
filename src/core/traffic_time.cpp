/*
 * Defines the two shared atomics: no professional edition and no traffic time until they are
 * written.
 */
#include "core/traffic_time.h"

namespace vorn {

std::atomic<bool> professionalEdition{false};
std::atomic<double> trafficTime{0.0};

}  // namespace vorn
