#pragma once
// Park files for tests: the text of a park file or learned file from its
// parameters and stands, and the reading of the park airport's file.
#include <filesystem>
#include <string>
#include <vector>

#include "airports/apf_data.h"
#include "airports/park_stands.h"
#include "core/geometry.h"

namespace vorn::test {

// <parameter name=".." value=".."/>
std::string apfParameter(const std::string& name, const std::string& value);
// A park file: a meta block with author, date and version (unless withMeta
// is false), the parameters and the parkpos elements.
std::string apfText(const std::string& parameters, const std::string& parkpositions, bool withMeta = true);
// The standard parameters of a park file: airport_name, publisher and altitude.
std::string apfHeader(const std::string& publisher = "Test Scenery");
// The parkpos elements of count stands S1, S2, ... northward of the position,
// kApfRowSpacingDeg apart, radius 20 m.
inline constexpr double kApfRowSpacingDeg = 0.0006;
std::string apfStandRow(const LatLon& position, int count);
// The position of stand S{number} of that row.
LatLon apfRowStand(const LatLon& position, int number);

// A read of the park airport's park file: its message (or the text of the
// UserErrorException it threw) and what it filled.
struct ApfRead {
    std::string message;
    std::vector<ParkStand> stands;
    ParkFileInfo info;
    QualityFactors quality;
};
ApfRead readPark(const std::string& code, const std::string& name);
// The name of a park file of my_thirdparty, as the program names it.
std::string thirdpartyName(const std::string& code);
// Writes the park file of my_thirdparty; returns its name.
std::string writeThirdparty(const std::string& code, const std::string& text);

}  // namespace vorn::test
