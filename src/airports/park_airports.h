#pragma once
// The park airports: the airports the user lists in airports\my_park_airports.txt
// and those with a park file of their own in airports\my_thirdparty, in the
// order in which the next one to load comes first; and the current park
// airport, whose stands are loaded.
//
// One lock guards the list, the current park airport, the reserved stand and
// my_park_airports.txt: the SimClient thread writes the user's stand into the
// list and the file (reserved_stand.h) while the worker re-reads, sorts and
// saves them. It is held only for work on the list and the whole-file write;
// no park file is read and nothing is downloaded under it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.h"

namespace vorn {

// One entry of the park-airport list.
struct ParkAirport {
    std::string code;
    std::string reservedStand;  // the user's stand at this airport; empty when none
    double latitude = 0.0;      // degrees
    double longitude = 0.0;     // degrees
    double distance = 0.0;      // nautical miles from the user aircraft; 0 until computed
};

// The airport whose park file is (being) loaded; empty code when none.
struct CurrentParkAirport {
    std::string code;
    std::string iata;
    double latitude = 0.0;   // degrees
    double longitude = 0.0;  // degrees
    double altitude = 0.0;   // feet
};

// Above this many entries the list costs noticeable time at every check.
inline constexpr size_t kManyParkAirports = 3000;
// The file name as the log lines of my_park_airports.txt give it.
inline constexpr std::string_view kMyParkAirportsName = "my_park_airports.txt";

// Rebuilds the list from my_park_airports.txt and the my_thirdparty folder
// (every worker run and every Re-read). False when a line named an airport
// missing from the airports list, or the reading failed (logged).
bool lf_readMyParkAirports();
// Empties the list.
void gf_clearParkAirports();
// A copy of the list, in its order.
std::vector<ParkAirport> gf_parkAirports();
// The first entry; none when the list is empty.
std::optional<ParkAirport> gf_firstParkAirport();

// The user aircraft's distance to every entry is recomputed, and with
// sort the list is ordered by it, nearest first (equal distances keep their
// order). Without sort only the first entry's distance is recomputed.
// Returns the first entry afterwards.
std::optional<ParkAirport> gf_updateParkAirportDistances(const LatLon& user, bool all, bool sort);

// Puts an airport at the front of the list: its entry when it has one
// (unchanged), else a new entry at the position, which is then saved into
// my_park_airports.txt (a new destination).
void gf_putParkAirportFirst(std::string_view code, const LatLon& position);

// Makes an airport of the airports list the current park airport; false when
// the code is not there.
bool lf_setParkAirport(std::string_view code);
// Empties the current park airport and the reserved-stand text.
void gf_clearCurrentParkAirport();
// A copy of the current park airport; none while none is set.
std::optional<CurrentParkAirport> gf_currentParkAirport();
// Whether a current park airport is set.
bool gf_parkAirportSet();
// The first entry of the list is the current park airport.
bool gf_firstIsCurrentParkAirport();

// The static parking is being computed or its aircraft wait to be placed:
// the parking options of the window are disabled meanwhile.
bool gf_staticParkingBusy();
void gf_setStaticParkingBusy();
void gf_clearStaticParkingBusy();
// A park airport's file is loaded.
bool gf_staticParkingOn();
// A park airport's file is loaded and has stands.
bool gf_parkAirportHasStands();

}  // namespace vorn
