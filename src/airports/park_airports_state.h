#pragma once
// The state behind park_airports.h and reserved_stand.h, shared by their two
// sources only. Every field is guarded by parkAirportsMutex.
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "airports/park_airports.h"

namespace vorn {

struct ParkAirportsState {
    std::list<ParkAirport> list;  // the first entry is the next one to load
    CurrentParkAirport current;
    std::string reservedStandText;  // the reserved stand in force at the current park airport
};

extern std::mutex parkAirportsMutex;
extern ParkAirportsState parkAirportsState;

// The lines of my_park_airports.txt (a byte order mark at its start and CR
// line ends dropped); none when it cannot be opened.
std::optional<std::vector<std::string>> lf_myParkAirportLines();
// Writes the first entry into my_park_airports.txt; the caller holds the lock.
void lf_saveMyParkAirportLocked();

}  // namespace vorn
