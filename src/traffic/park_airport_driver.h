#pragma once
// Which park airport is loaded: the first park airport that comes in sight of
// the airborne user aircraft, or the airport the user aircraft stands on. It
// is loaded with its static parked aircraft, and unloaded (what was learned
// saved) when it goes out of sight or a closer park airport comes in sight.
// Worker thread.
#include <string>

#include "core/geometry.h"

namespace vorn {

// The park-airport check of the main loop (announce: the first check of a
// run, which says on the status line that the calculation starts).
void gf_handleParkAirports(bool announce);
// At every tick of the main loop: a check that waited for the download
// server's answer runs again as soon as an answer is there (with the first
// check's announcement when that one waited). Cheap when nothing is due.
void gf_handleParkAirportAnswers();
// An airport is in sight at this distance (nautical miles) and the user
// aircraft's height above ground (feet): AIRP_RANGE and AIRP_HEIGHT, inclusive.
bool gf_parkAirportInSight(double distanceNm, double heightAboveGroundFt);
// Removes the static aircraft and releases the stands of the live aircraft on
// the ground, removing them: no stand key of the stand vector outlives it.
void gf_releaseParkedAircraft();
// Removes the static aircraft, releases the stands of the live aircraft on
// the ground (removing them) and unloads the park airport; MAX_LIVE_SEL goes
// back to the user's choice.
void gf_removeParkedAircraft();
// Re-reads the park airports and applies a changed reserved stand (checkStand);
// true with the message to show.
bool gf_checkReservedStand(bool checkStand, std::string& message);
// A new run starts from no park airport and no position, and tries the park
// files refused in the last run once more.
void gf_resetParkAirportDriver();

}  // namespace vorn
