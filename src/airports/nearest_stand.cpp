#include "airports/nearest_stand.h"

namespace vorn {

// Until the park files are read no park airport is loaded, so no stand is near.
std::string gf_nearestStand(double, double) { return {}; }

}  // namespace vorn
