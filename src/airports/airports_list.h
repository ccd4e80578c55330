#pragma once
// The airports list (airports_p3d.xml): code, IATA code and position of every
// airport the simulator knows.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

struct AirportRecord {
    std::string code;  // ICAO
    std::string iata;
    double latitude = 0.0;   // degrees
    double longitude = 0.0;  // degrees
    double altitude = 0.0;   // feet
};

// Reads the airports list from the file of this name in the input folder the
// first time; every start-up calls it. True when the list is not empty.
bool gf_readAirports(const std::filesystem::path& fileName);
// The airport with exactly this code (case-sensitive); none when unknown.
std::optional<AirportRecord> gf_findAirport(std::string_view code);

}  // namespace vorn
