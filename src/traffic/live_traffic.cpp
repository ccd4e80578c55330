#include "traffic/live_traffic.h"

namespace vorn {

// Until live traffic exists there are no aircraft and no ghost callsigns.
void gf_clearTrafficAndParking() {}
void gf_clearGhostCallsigns() {}

}  // namespace vorn
