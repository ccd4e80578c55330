#pragma once
// What live traffic reads of the current park airport. It is written by the
// airports side on the worker thread and read by the Traffic Reader and the
// driver; until the airports side sets one there is no park airport.
#include <optional>
#include <string>

#include "core/geometry.h"

namespace vorn {

struct ParkAirportPlace {
    std::string code;
    LatLon position;     // degrees
    double elevationFt = 0.0;
    std::string iata;    // the IATA code; empty when unknown
};

// A copy of the current park airport; empty while none is set.
std::optional<ParkAirportPlace> gf_trafficParkAirport();
// Sets (or with nullopt clears) the current park airport.
void gf_setTrafficParkAirport(std::optional<ParkAirportPlace> place);

}  // namespace vorn
