#pragma once
// Made-up stand options for an airport without enough learned traffic
// (PARK_FAKE): added while the park file is read. Worker thread.
#include <string_view>
#include <vector>

#include "airports/park_stands.h"

namespace vorn {

// Adds fake-aircraft options to the stands of the airport just read.
void lf_addFakeAircraft(std::string_view airportCode, std::vector<ParkStand>& stands);

}  // namespace vorn
