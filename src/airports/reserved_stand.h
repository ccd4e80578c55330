#pragma once
// The stand the user aircraft stands on, kept as the reserved stand of the
// first park airport in my_park_airports.txt.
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

// Sets the reserved stand of the first park airport.
void gf_setReservedStand(std::string_view stand);
// Writes the first park airport (code and reserved stand) into my_park_airports.txt.
void gf_saveMyParkAirport();

}  // namespace vorn
