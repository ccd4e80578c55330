#pragma once
// Made-up stand options for an airport without enough learned traffic
// (PARK_FAKE): added while the park file is read. Worker thread.
#include <string>
#include <string_view>
#include <vector>

#include "airports/park_stands.h"

namespace vorn {

// An airline and type a made-up option may carry.
struct FakeAircraftPair {
    std::string_view airline, type;
};

// Gives every stand that has a fitting pair one soft, scheduled option of the
// current weekday and half hour: helipads "PVT" "EC35", cargo stands the
// cargo table, ramps private types, other stands the table of the airport
// code's first letter ("ZZZ" "B738" without a size test for letters without
// a table). Registrations "REGFAKE1", callsigns "FAKE1", ... in stand order.
void lf_addFakeAircraft(std::string_view airportCode, std::vector<ParkStand>& stands);

// The pairs of the table whose type fits the stand (gf_standFits).
std::vector<FakeAircraftPair> lf_fakePairsThatFit(const ParkStand& stand, const std::vector<FakeAircraftPair>& table);

}  // namespace vorn
