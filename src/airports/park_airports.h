#pragma once
// The park airports (my_park_airports.txt) and the static parked aircraft of
// the current park airport.

namespace vorn {

// Reads my_park_airports.txt into the park-airport list; true when the park
// airports and their stands are okay. Once per worker run.
bool lf_readMyParkAirports();
// Whether a current park airport is set.
bool gf_parkAirportSet();
// Removes the static parked aircraft of the park airport and the stand
// bookings of the live aircraft.
void gf_removeParkedAircraft();

}  // namespace vorn
