#include "traffic/park_airport_state.h"

#include "core/snapshot.h"

namespace vorn {
namespace {

Snapshot<std::optional<ParkAirportPlace>> gParkAirport;

}  // namespace

std::optional<ParkAirportPlace> gf_trafficParkAirport() { return gParkAirport.load(); }
void gf_setTrafficParkAirport(std::optional<ParkAirportPlace> place) { gParkAirport.store(place); }

}  // namespace vorn
