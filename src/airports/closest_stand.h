#pragma once
// The nearest stand of an airport other than the park airport: the closest-
// airport search asks it when two airports lie close together.
#include <filesystem>
#include <string>

#include "airports/airports_list.h"
#include "core/geometry.h"

namespace vorn {

// The distance from the position to the nearest stand ("parkpos" element of
// the "parkpositions" element) of the park file at the path, in nautical
// miles, and that stand's "id"; kNoStandDistanceNm and no name when the file
// cannot be loaded or has no stand. The stands of a file are read once and
// kept until its time or size changes (the closest-airport check asks every
// few seconds while two airports lie close together). Any thread.
double gf_nearestStandInParkFile(const std::filesystem::path& path, const LatLon& position, std::string& standName);

// The same for the airport's own park file, wherever the park-file lookup
// finds it: kNoStandDistanceNm while the airport has no usable park file.
double gf_readDestApfForClosestStand(const AirportRecord& airport, const LatLon& position, std::string& standName);

}  // namespace vorn
