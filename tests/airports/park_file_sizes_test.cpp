// Park files of hostile sizes: the neighbour linking finds the same
// neighbours as a comparison of every pair, in about linear time, and a file
// of more than kMaxStandsPerAirport stands is refused with a clear message.
#include "airports/park_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "airports/apf_data.h"
#include "core/geometry.h"
#include "support/park_files.h"
#include "support/program_folder.h"

namespace vorn {
namespace {

constexpr double kNeighbourFactor = 1.1;

// The neighbours by their definition: every other stand whose distance times
// 1.1 is less than the two radii together, in key order.
std::vector<std::vector<uint32_t>> neighboursOfEveryPair(const std::vector<ParkStand>& stands) {
    std::vector<std::vector<uint32_t>> all(stands.size());
    for (size_t i = 0; i < stands.size(); ++i)
        for (size_t j = 0; j < stands.size(); ++j)
            if (i != j && stands[i].radiusNm + stands[j].radiusNm >
                              kNeighbourFactor * gf_distanceNm(stands[i].position, stands[j].position))
                all[i].push_back(static_cast<uint32_t>(j + 1));
    return all;
}

// Stands scattered around a place, radii 5 to 60 m, a few metres to a few
// hundred metres apart (a simple generator, the same stands every run).
std::vector<ParkStand> scattered(const LatLon& place, int count) {
    std::vector<ParkStand> stands;
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) & 0xFFFF) / 65535.0;
    };
    for (int i = 0; i < count; ++i) {
        const double lat = std::clamp(place.lat + (next() - 0.5) * 0.004, -90.0, 90.0);
        double lon = place.lon + (next() - 0.5) * 0.004;
        if (lon > 180.0) lon -= 360.0;
        if (lon < -180.0) lon += 360.0;
        stands.push_back(gf_parkPosition(fmt::format("S{}", i), {}, {lat, lon}, 0.0, 5.0 + 55.0 * next(), 1, 1, 1));
    }
    return stands;
}

TEST(ParkFileSizes, NeighboursAreThoseOfEveryPairWhereverTheAirportLies) {
    const struct {
        const char* label;
        LatLon place;
    } places[] = {
        {"Zurich", {47.45, 8.56}},
        {"the date line", {-16.9, 179.9995}},
        {"near the north pole", {89.999, 20.0}},
        {"the equator at 0", {0.0005, 0.0005}},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(p.label);
        std::vector<ParkStand> stands = scattered(p.place, 600);
        // Co-located and lined-up stands among them.
        for (int i = 0; i < 20; ++i)
            stands.push_back(gf_parkPosition(fmt::format("C{}", i), {}, p.place, 0.0, 20.0, 1, 1, 1));
        gf_numberStandsAndLinkNeighbours(stands);
        const std::vector<std::vector<uint32_t>> expected = neighboursOfEveryPair(stands);
        size_t links = 0;
        for (size_t i = 0; i < stands.size(); ++i) {
            EXPECT_EQ(stands[i].id, i + 1);
            ASSERT_EQ(stands[i].adjacent, expected[i]) << stands[i].name;
            links += expected[i].size();
        }
        EXPECT_GT(links, stands.size());  // the table does hold neighbours
    }
}

class ParkFileSizesRead : public test::ProgramFolderTest {};

// A park file of 20,000 stands at one place (a generated file of a hostile
// scenery, or a damaged one) is refused at once with a message that names
// the file and the cap: linking them all would take 400 million distance
// computations and gigabytes of neighbour lists. The refusal takes about 2 ms
// natively in Release and well under a second under the sanitizers (measured
// by tools/bench/run hostile_sizes, not here). At the cap the file is read.
TEST_F(ParkFileSizesRead, AParkFileOfMoreThanTheCapIsRefused) {
    constexpr LatLon kPlace{47.45, 8.56};
    const auto colocated = [&](size_t count) {
        std::string rows;
        rows.reserve(count * 100);
        for (size_t i = 1; i <= count; ++i)
            rows += fmt::format(R"(<parkpos id="S{}" latitude="{}" longitude="{}" heading="0" radius="20"/>)", i,
                                kPlace.lat, kPlace.lon);
        return test::apfText(test::apfHeader(), rows);
    };
    const std::string name = test::writeThirdparty("LSZH", colocated(20000));
    const test::ApfRead refused = test::readPark("LSZH", name);
    EXPECT_EQ(refused.message, fmt::format("gf_readApf: {} holds 20000 stands, more than the {} an airport may "
                                           "have (refused)",
                                           name, kMaxStandsPerAirport));
    EXPECT_TRUE(refused.stands.empty());

    test::writeThirdparty("LSZH", test::apfText(test::apfHeader(), test::apfStandRow(kPlace, static_cast<int>(kMaxStandsPerAirport))));
    const test::ApfRead atCap = test::readPark("LSZH", name);
    EXPECT_EQ(atCap.message, "");
    ASSERT_EQ(atCap.stands.size(), kMaxStandsPerAirport);
    // In a row 0.0006 degrees (67 m) apart, radius 20 m: no neighbours.
    for (const ParkStand& stand : atCap.stands) ASSERT_TRUE(stand.adjacent.empty()) << stand.name;
}

}  // namespace
}  // namespace vorn
