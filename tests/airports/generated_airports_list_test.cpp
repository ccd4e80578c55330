// The airports list that tools/airports_list generates from public data
// (OurAirports and the OpenFlights airports), read through the program's own
// reader: real input that nobody on the team wrote.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "airports/airports_list.h"
#include "core/log.h"
#include "core/paths.h"
#include "support/files.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

#ifdef CORVANE_GENERATED_AIRPORTS
const fs::path kGeneratedAirports = CORVANE_GENERATED_AIRPORTS;
#endif

// The generated file in a program folder, read once for the process as the
// start-up does.
class GeneratedAirportsListTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
#ifdef CORVANE_GENERATED_AIRPORTS
        dir_ = fs::current_path() / "scratch" / "generated_airports";
        fs::remove_all(dir_);
        fs::create_directories(dir_ / inputFolder);
        fs::copy_file(kGeneratedAirports, dir_ / airportsListPath);
        test::ScopedCurrentFolder folder(dir_);
        gf_openLog();
        gf_forgetAirports();
        try {
            gf_readAirports(airportsListFile);
        } catch (const std::exception& e) {
            loadError_ = e.what();
        }
        log_ = test::splitLines(test::readFile(dir_ / "Log.txt"));
#endif
    }

    void SetUp() override {
#ifndef CORVANE_GENERATED_AIRPORTS
        GTEST_SKIP() << "the airports list was not generated: run tools/setup, then configure again";
#endif
        ASSERT_FALSE(loadError_) << *loadError_;
    }

    static fs::path dir_;
    static std::optional<std::string> loadError_;
    static std::vector<std::string> log_;
};

fs::path GeneratedAirportsListTest::dir_;
std::optional<std::string> GeneratedAirportsListTest::loadError_;
std::vector<std::string> GeneratedAirportsListTest::log_;

TEST_F(GeneratedAirportsListTest, EveryAirportIsReadWithoutComplaint) {
#ifdef CORVANE_GENERATED_AIRPORTS
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file(kGeneratedAirports.c_str()));
    size_t elements = 0;
    for ([[maybe_unused]] const pugi::xml_node& airport : document.child("airports").children("airport")) ++elements;
    EXPECT_GT(elements, 7000u);
    EXPECT_EQ(gf_airports().size(), elements);
    const std::string readLine =
        std::to_string(elements) + " airports read from '" + gf_pathToUtf8(airportsListPath) + "'";
    long readLines = 0;
    for (const std::string& line : log_) {
        EXPECT_NE(line.rfind("Missing lat/lon/alt", 0), 0u) << line;
        EXPECT_NE(line.rfind("Error parsing coordinates", 0), 0u) << line;
        if (line == readLine) ++readLines;
    }
    EXPECT_EQ(readLines, 1);
#endif
}

TEST_F(GeneratedAirportsListTest, SpotChecks) {
    ASSERT_TRUE(gf_findAirport("EHAM").has_value());
    EXPECT_EQ(gf_airportText(*gf_findAirport("EHAM")), "EHAM (AMS)");
    EXPECT_EQ(gf_findAirport("eham"), std::nullopt);
    for (const char* code : {"LSZH", "KMSP", "EDDF", "YSSY"}) EXPECT_TRUE(gf_findAirport(code).has_value()) << code;
    // Positions on the aprons of airports that have neighbours within a few miles.
    const struct {
        LatLon position;
        const char* code;
    } aprons[] = {
        {{52.3105, 4.7626}, "EHAM"},    // Schiphol, pier D
        {{47.4515, 8.5610}, "LSZH"},    // Zurich, dock E
        {{44.8810, -93.2050}, "KMSP"},  // Minneapolis, terminal 1
        {{40.6413, -73.7781}, "KJFK"},  // JFK, terminal 4
    };
    for (const auto& apron : aprons) {
        const std::optional<AirportRecord> airport = gf_closestAirport(apron.position);
        ASSERT_TRUE(airport.has_value()) << apron.code;
        EXPECT_EQ(airport->code, apron.code);
    }
}

}  // namespace
}  // namespace vorn
