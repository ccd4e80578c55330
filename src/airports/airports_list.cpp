#include "airports/airports_list.h"

namespace vorn {

// Until the airports list is read the list is empty and no code is known.
bool gf_readAirports(const std::filesystem::path&) { return false; }

std::optional<AirportRecord> gf_findAirport(std::string_view) { return std::nullopt; }

}  // namespace vorn
