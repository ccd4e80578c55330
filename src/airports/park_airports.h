#pragma once
// The park airports (my_park_airports.txt) and the static parked aircraft of
// the current park airport.

#include <string>
#include <string_view>

#include "core/geometry.h"

namespace vorn {

// Reads my_park_airports.txt into the park-airport list; true when the park
// airports and their stands are okay. Once per worker run.
bool lf_readMyParkAirports();
// Whether a current park airport is set.
bool gf_parkAirportSet();
// Removes the static parked aircraft of the park airport and the stand
// bookings of the live aircraft.
void gf_removeParkedAircraft();

// The park-airport check of the main loop: a new park airport in sight is
// loaded (initial: the first check of a run).
void gf_handleParkAirports(bool initial);
// The name of the user's reserved stand; empty when none is named.
std::string gf_userReservedStand();
// Rechecks the reserved stand; true with a message to show.
bool gf_checkReservedStand(bool reread, std::string& message);
// The static parking is being computed.
bool gf_staticParkingBusy();
void gf_setStaticParkingBusy();
void gf_clearStaticParkingBusy();
// Static parking is switched on.
bool gf_staticParkingOn();
// A park airport is set and has stands.
bool gf_parkAirportHasStands();
// Puts an airport first in the park-airport list (a new destination).
void gf_putParkAirportFirst(std::string_view code, const LatLon& position);

}  // namespace vorn
