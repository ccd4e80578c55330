#include "airports/park_airports.h"

namespace vorn {

// Until the park airports are read there are none: no park airport is set and
// nothing is parked, checked or renewed.
bool lf_readMyParkAirports() { return false; }
bool gf_parkAirportSet() { return false; }
void gf_removeParkedAircraft() {}
void gf_handleParkAirports(bool) {}
std::string gf_userReservedStand() { return {}; }
bool gf_checkReservedStand(bool, std::string&) { return false; }
bool gf_staticParkingBusy() { return false; }
void gf_setStaticParkingBusy() {}
void gf_clearStaticParkingBusy() {}
bool gf_staticParkingOn() { return false; }
bool gf_parkAirportHasStands() { return false; }
void gf_putParkAirportFirst(std::string_view, const LatLon&) {}

}  // namespace vorn
