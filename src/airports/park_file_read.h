#pragma once
// Reading the park airport's park file: the stands of the park file, merged
// with the airport's learned file, numbered and linked to their neighbours.
// Worker thread.
#include <string>
#include <string_view>
#include <vector>

#include "airports/apf_data.h"
#include "airports/park_stands.h"

namespace vorn {

// The local copy of a server park file while it is read.
inline constexpr std::string_view kDownloadedParkFile = "park_airport.xml";

// Reads the park file of the airport (code) into the stands, which the caller
// has emptied. The name is a local path beginning with "airports" or a server
// name (gf_findParkFile). Fills info and quality, sets parkFileName,
// rtTrafficWeek, parkFileHandmade, parkAirportLoaded and the panel values,
// clears learnSoftSuspended. Empty on success, else the message of the first
// failure. What it read is also kept in parkFileInfo and parkQuality, for
// the save of what is learned. Other standard exceptions give
// "gf_readApf: {what}". A file without "altitude" throws
// UserErrorException 65, a repeated stand id 94.
std::string gf_readApf(std::string_view code, const std::string& name, ParkFileInfo& info, QualityFactors& quality,
                       std::vector<ParkStand>& stands);

}  // namespace vorn
