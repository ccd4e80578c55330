#pragma once
// The stand the user aircraft stands on, kept as the reserved stand of the
// first park airport in my_park_airports.txt, and the reserved stand in force
// at the current park airport (no static aircraft is placed on it). Under the
// lock of the park-airport list (park_airports.h).
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// The first entry of the park-airport list, when the list is not empty and
// that entry is the current park airport: its code and reserved stand.
struct FirstParkAirport {
    std::string code;
    std::string reservedStand;
};
std::optional<FirstParkAirport> gf_firstParkAirportIfCurrent();
// The entry of the current park airport wherever it stands in the list (a
// re-read builds the list in the file's order); none when no park airport is
// current or the list has no entry for it.
std::optional<FirstParkAirport> gf_currentParkAirportEntry();

// Writes the first park airport (code and reserved stand) into
// my_park_airports.txt: its line is replaced, or a new line added, and the
// whole file is written sorted, without repeated lines, and crash-safe. Only
// an absent file is created: a file that is there but cannot be opened or
// read to its end is left as it is (marked log line and status line).
void gf_saveMyParkAirport();
// The user aircraft stands still on a stand of the current park airport:
// when the first entry is that airport and its reserved stand differs, the
// stand becomes its reserved stand and is saved. True when it was saved.
// Any thread (the SimClient thread calls it).
bool gf_rememberUserStand(std::string_view stand);

// The line with that code (first comma-separated part) becomes newLine; true then.
bool lf_updateMyParkAirportStand(std::string_view code, const std::string& newLine, std::string& line);

// The reserved stand in force at the current park airport; empty when none.
std::string gf_userReservedStand();
void gf_setUserReservedStand(std::string stand);

}  // namespace vorn
