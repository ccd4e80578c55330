#include "app/destination.h"

namespace vorn {

// Until park airports exist a destination changes nothing.
void lf_setDestination(const std::string&, double, double) {}

}  // namespace vorn
