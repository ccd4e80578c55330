#pragma once
// The test airports list (tests/airports/data/airports_sample.xml: a dozen
// real airports, LSZH and KMSP among them) and its place in a program folder.
#include <filesystem>

namespace vorn::test {

// Lays input\airports_p3d.xml, a copy of the sample, into a program folder.
void layAirportsList(const std::filesystem::path& programDir);

}  // namespace vorn::test
