/*
 * Tests how the closest airport to a position is chosen. An AirportsList read from a written XML
 * file picks the airport nearest a point. A neighbouring airport wins instead when the probe
 * callback reports that its park-file stand is nearer than any stand of the closest one. FakeProbe
 * answers that callback from a table and records which airports were asked, so the tests can check
 * who gets probed and when. Further tests cover the program's own airports list, the nearest stand
 * of a park file, and rereading a park file only after its time or size changed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <map>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "airports/airports_list.h"
#include "airports/closest_stand.h"
#include "core/geometry.h"
#include "core/paths.h"
#include "support/files.h"
#include "support/program_folder.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// Every made-up airport lies due east or west of this point, so its distance from it is exactly
// the nautical miles passed to lf_airportElement.
const LatLon kPoint{47.3, 8.4};
// A quarter turn in radians, used as the east bearing; the north case further down passes 0.0.
constexpr double kEastRad = kTwoPi / 4;

// The distance goes to gf_destinationPoint in feet, so nautical miles are scaled by
// kFeetPerNauticalMile; a negative nm lands on the west side, as the -5.5 nm airport shows.
LatLon lf_eastOfPoint(double nm) { return gf_destinationPoint(kPoint, kEastRad, nm * kFeetPerNauticalMile); }

std::string lf_airportElement(const std::string& code, double nm) {
    const LatLon at = lf_eastOfPoint(nm);
    // Every element carries lat, lon and a fixed alt, so the reader has all three coordinates it
    // needs for each airport.
    return fmt::format("<airport code=\"{}\" lat=\"{:.6f}\" lon=\"{:.6f}\" alt=\"1400\"/>", code, at.lat, at.lon);
}

// A park-file probe that answers from a table and notes whom it was asked about.
struct FakeProbe {
    // Codes missing from the table answer kNoStandDistanceNm, which stands for an airport without
    // a park file.
    std::map<std::string, std::pair<double, std::string>> stands;  // code -> distance, stand
    std::vector<std::string> asked;

    ClosestStandProbe probe() {
        // The lambda captures this, so the FakeProbe must outlive every probe it hands out; the
        // position is ignored, and name is written only when the table has the code.
        return [this](const AirportRecord& airport, const LatLon&, std::string& name) {
            asked.push_back(airport.code);
            const auto it = stands.find(airport.code);
            if (it == stands.end()) return kNoStandDistanceNm;
            name = it->second.second;
            return it->second.first;
        };
    }
};

using ClosestAirportTest = test::ProgramFolderTest;

TEST_F(ClosestAirportTest, TheNeighbourIsTheSecondNearestWhateverTheCodeOrder) {
    // Three airports 3, 4 and 4.5 nm east of the point, one 5.5 nm west; the
    // codes take every order.
    std::array<std::string, 3> codes{"AAAA", "BBBB", "CCCC"};
    // Starting from the sorted array, std::next_permutation visits all six orders of the three
    // codes and returns false after the last one.
    do {
        const std::string& nearest = codes[0];
        const std::string& second = codes[1];
        // ABBB sorts among the others by name but lies farthest away, at 5.5 nm west, so it never
        // becomes the closest airport or the neighbour.
        test::writeFile("list.xml", "<airports>" + lf_airportElement(codes[0], 3.0) +
                                        lf_airportElement(codes[1], 4.0) + lf_airportElement(codes[2], 4.5) +
                                        lf_airportElement("ABBB", -5.5) + "</airports>");
        AirportsList list;
        list.read("list.xml");
        const std::string order = fmt::format("{}", fmt::join(codes, ","));

        // The neighbour's stand is nearer than any of the closest airport's.
        FakeProbe nearerStand{{{nearest, {0.2, "A1"}}, {second, {0.05, "B12"}}}, {}};
        // Marks the log so that newLogLines returns only the lines written by the closest call
        // below.
        markLog();
        const AirportRecord* found = list.closest(kPoint, nearerStand.probe());
        ASSERT_NE(found, nullptr) << order;
        EXPECT_EQ(found->code, second) << order;
        // Only the two nearest airports are probed; the third one, at 4.5 nm, is never asked.
        EXPECT_EQ(nearerStand.asked, (std::vector<std::string>{nearest, second})) << order;
        EXPECT_EQ(newLogLines(),
                  (std::vector<std::string>{
                      fmt::format("Airport {} is closest, neighbour is {}", nearest, second),
                      fmt::format("Airport {} is closest, but stand B12 at neighbouring airport {} is closer at 93 "
                                  "meters ...",
                                  nearest, second)}))
            << order;

        // No park file for either: the closest airport.
        FakeProbe noFiles;
        // No stand is found at either airport, so the neighbour cannot beat the closest one, yet
        // both are still probed.
        found = list.closest(kPoint, noFiles.probe());
        ASSERT_NE(found, nullptr) << order;
        EXPECT_EQ(found->code, nearest) << order;
        EXPECT_EQ(noFiles.asked, (std::vector<std::string>{nearest, second})) << order;
    } while (std::next_permutation(codes.begin(), codes.end()));
}

// LONE, at 4.9 nm, counts as closest, but FARR, at 5.1 nm, does not count as a neighbour, since
// the probe is never asked; with a single airport in reach, no park file is read.
TEST_F(ClosestAirportTest, AloneOrOutOfRange) {
    test::writeFile("list.xml", "<airports>" + lf_airportElement("LONE", 4.9) + lf_airportElement("FARR", -5.1) +
                                    "</airports>");
    AirportsList list;
    list.read("list.xml");
    FakeProbe probe;
    markLog();
    const AirportRecord* found = list.closest(kPoint, probe.probe());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->code, "LONE");
    // From 2 nm north, LONE lies about √(4.9² + 2²) ≈ 5.3 nm away and FARR about √(5.1² + 2²) ≈
    // 5.5 nm, both beyond reach.
    const LatLon north = gf_destinationPoint(kPoint, 0.0, 2.0 * kFeetPerNauticalMile);
    EXPECT_EQ(list.closest(north, probe.probe()), nullptr);  // 5.3 and 5.5 nm
    EXPECT_TRUE(probe.asked.empty());  // no neighbour, no park file read
    EXPECT_TRUE(newLogLines().empty());
}

// Reads the program's airports list into the global store; gf_forgetAirports runs before and after
// so the store does not carry over between tests.
TEST_F(ClosestAirportTest, EhamsApronIsAtEham) {
    gf_forgetAirports();
    ASSERT_TRUE(gf_readAirports(airportsListFile));
    const std::optional<AirportRecord> airport = gf_closestAirport(LatLon{52.3105, 4.7626});
    ASSERT_TRUE(airport.has_value());
    EXPECT_EQ(gf_airportText(*airport), "EHAM (AMS)");
    EXPECT_EQ(gf_closestAirport(LatLon{52.0, 4.6}), std::nullopt);  // between Schiphol and Rotterdam
    gf_forgetAirports();
}

TEST_F(ClosestAirportTest, NearestStandOfAParkFile) {
    // From kPoint (47.3, 8.4), B12 is 0.005° of longitude away, C3 0.01° of latitude and A1 0.02°
    // of longitude, so B12 is nearest; the stand with latitude "north" must be passed over without
    // failing the read.
    test::writeFile("park.xml", R"(<?xml version="1.0"?>
<meta><info name="author" value="x"/></meta>
<parameters/>
<parkpositions>
  <parkpos id="A1" latitude="47.300000" longitude="8.420000"/>
  <parkpos id="B12" latitude="47.300000" longitude="8.405000"/>
  <parkpos id="C3" latitude="47.310000" longitude="8.400000"/>
  <parkpos id="bad" latitude="north" longitude="8.4"/>
</parkpositions>
)");
    std::string name;
    const double nm = gf_nearestStandInParkFile("park.xml", kPoint, name);
    EXPECT_EQ(name, "B12");
    // The returned distance is in nautical miles and matches gf_distanceNm to B12 exactly.
    EXPECT_NEAR(nm, gf_distanceNm(kPoint, LatLon{47.3, 8.405}), 1e-12);

    // Clearing the name lets the last check show that a missing or broken file never writes it.
    name.clear();
    EXPECT_EQ(gf_nearestStandInParkFile("missing.xml", kPoint, name), kNoStandDistanceNm);
    test::writeFile("broken.xml", "<parkpositions><parkpos id=\"A1\"");
    EXPECT_EQ(gf_nearestStandInParkFile("broken.xml", kPoint, name), kNoStandDistanceNm);
    EXPECT_EQ(name, "");
}

TEST_F(ClosestAirportTest, AParkFileIsReadAgainOnlyWhenItChanged) {
    const auto file = [](const char* stand) {
        return fmt::format("<parkpositions><parkpos id=\"{}\" latitude=\"47.3\" longitude=\"8.405\"/></parkpositions>",
                           stand);
    };
    test::writeFile("park.xml", file("B12"));
    std::string name;
    gf_nearestStandInParkFile("park.xml", kPoint, name);
    EXPECT_EQ(name, "B12");
    // The same time and size: what was read stands.
    const auto written = fs::last_write_time("park.xml");
    test::writeFile("park.xml", file("B13"));
    // B12 and B13 are the same length, so with the old time put back neither size nor time
    // differs, and the cached answer stands.
    fs::last_write_time("park.xml", written);
    gf_nearestStandInParkFile("park.xml", kPoint, name);
    EXPECT_EQ(name, "B12");
    // A newer file is read again.
    fs::last_write_time("park.xml", written + std::chrono::seconds(2));
    gf_nearestStandInParkFile("park.xml", kPoint, name);
    EXPECT_EQ(name, "B13");
    // B1 makes the file one byte shorter, so the size change alone is enough to make it be read
    // again.
    test::writeFile("park.xml", file("B1"));  // another size
    gf_nearestStandInParkFile("park.xml", kPoint, name);
    EXPECT_EQ(name, "B1");
}

}  // namespace
}  // namespace vorn
