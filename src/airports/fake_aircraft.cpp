#include "airports/fake_aircraft.h"

#include <fmt/format.h>

#include "core/log.h"

namespace vorn {

// Until the fake-aircraft options are made, the stands stay as they were read.
void lf_addFakeAircraft(std::string_view airportCode, std::vector<ParkStand>&) {
    gf_logLine(fmt::format("lf_addFakeAircraft: {}: no fake aircraft added (not available yet)", airportCode));
}

}  // namespace vorn
