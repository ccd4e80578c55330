#include "airports/reserved_stand.h"

namespace vorn {

// Until the park airports are read the list is empty: there is no first park
// airport to reserve a stand at, and nothing to save.
std::optional<FirstParkAirport> gf_firstParkAirportIfCurrent() { return std::nullopt; }
void gf_setReservedStand(std::string_view) {}
void gf_saveMyParkAirport() {}

}  // namespace vorn
