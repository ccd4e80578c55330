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

// my_park_airports.txt as read: its lines (a byte order mark at its start and
// CR line ends dropped) when read whole; absent when there is no such file;
// unreadable (with the reason) when it is there but could not be opened or
// read to its end. Only an absent file may be created anew.
struct MyParkAirportsText {
    enum class State { Read, Absent, Unreadable };
    State state = State::Absent;
    std::vector<std::string> lines;
    std::string failure;
};
MyParkAirportsText lf_myParkAirportLines();
// Writes the first entry into my_park_airports.txt; the caller holds the lock.
void lf_saveMyParkAirportLocked();

}  // namespace vorn
