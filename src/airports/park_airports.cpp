#include "airports/park_airports.h"

namespace vorn {

// Until the park airports are read there are none: no park airport is set and
// nothing is parked.
bool lf_readMyParkAirports() { return false; }
bool gf_parkAirportSet() { return false; }
void gf_removeParkedAircraft() {}

}  // namespace vorn
