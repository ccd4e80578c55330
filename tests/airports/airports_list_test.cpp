/*
 * Tests reading the airport list from XML. One part covers an AirportsList object that reads a
 * file, keeps the good airports sorted by code and logs each bad one. The other part covers the
 * program-wide list, which gf_readAirports fills once and gf_airports, gf_lookupAirport and
 * gf_findAirport then answer from. That list is shared across tests, so the fixture drops it with
 * gf_forgetAirports before and after each one. Checks go by logCount on exact log lines and by the
 * records and lookups after a read.
 */
#include "airports/airports_list.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "core/panel/panel_requests.h"
#include "core/paths.h"
#include "core/user_error.h"
#include "support/files.h"
#include "support/program_folder.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// Each test starts with the program's list unread and the fixture's folder
// holding the sample list.
class AirportsListTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // The shared list outlives a test; without this, a list read earlier would make
        // gf_readAirports only answer, as the third test shows.
        gf_forgetAirports();
    }
    void TearDown() override {
        // Dropped before the base tear-down, so the next test cannot inherit these airports.
        gf_forgetAirports();
        ProgramFolderTest::TearDown();
    }
    // The path as the UTF-8 text that log lines and error messages show.
    static std::string listPathText() { return gf_pathToUtf8(airportsListPath); }
};

// Traced: KMSP has no alt and EDDF's lat "north" fails stod. EGLL's alt 1e999 overflows stod, and
// the runway element is not an airport. EHAM's lat " 52.308601" still parses because stod skips
// leading blanks. That leaves four airports: EHAM, EHRD without iata, LSZH, and one with neither
// code nor iata.
TEST_F(AirportsListTest, ReadsGoodAirportsSortedAndLogsTheBadOnes) {
    test::writeFile(airportsListPath, R"(<?xml version="1.0" encoding="UTF-8"?>
<airports>
  <airport code="LSZH" iata="ZRH" lat="47.458056" lon="8.548056" alt="1417"/>
  <airport code="KMSP" iata="MSP" lat="44.882000" lon="-93.221802"/>
  <airport code="EDDF" iata="FRA" lat="north" lon="8.561268" alt="364"/>
  <airport code="EGLL" iata="LHR" lat="51.470600" lon="-0.461941" alt="1e999"/>
  <runway code="XXXX" lat="1" lon="2" alt="3"/>
  <airport code="EHAM" iata="AMS" lat=" 52.308601" lon="4.763890" alt="-11"/>
  <airport code="EHRD" lat="51.956902" lon="4.437220" alt="-15"/>
  <airport lat="10.5" lon="20.25" alt="0"/>
</airports>
)");
    AirportsList list;
    list.read(airportsListPath);

    // Each line exactly once: a bad airport is reported once, and the count line counts only the
    // airports kept.
    for (const std::string& line :
         {std::string("Missing lat/lon/alt for airport 'KMSP'"),
          std::string("Error parsing coordinates for airport 'EDDF': invalid stod argument"),
          std::string("Error parsing coordinates for airport 'EGLL': stod argument out of range"),
          fmt::format("4 airports read from '{}'", listPathText())})
        EXPECT_EQ(logCount(line), 1) << line;

    const std::vector<AirportRecord>& airports = list.records();
    // Sorted by code, the empty code comes before "EHAM", then "EHRD", then "LSZH". An airport
    // without a code shows as "?", and one without iata as just its code.
    ASSERT_EQ(airports.size(), 4u);
    const struct {
        const char* code;
        const char* text;
        double lat, lon, alt;
    } expected[] = {
        {"", "?", 10.5, 20.25, 0.0},
        {"EHAM", "EHAM (AMS)", 52.308601, 4.763890, -11.0},
        {"EHRD", "EHRD", 51.956902, 4.437220, -15.0},
        {"LSZH", "LSZH (ZRH)", 47.458056, 8.548056, 1417.0},
    };
    for (size_t i = 0; i < airports.size(); ++i) {
        EXPECT_EQ(airports[i].code, expected[i].code) << i;
        EXPECT_EQ(gf_airportText(airports[i]), expected[i].text) << i;
        EXPECT_DOUBLE_EQ(airports[i].latitude, expected[i].lat) << i;
        EXPECT_DOUBLE_EQ(airports[i].longitude, expected[i].lon) << i;
        EXPECT_DOUBLE_EQ(airports[i].altitude, expected[i].alt) << i;
    }
    // find returns a pointer into records(); it matches case-sensitively and never finds an
    // airport that was skipped.
    EXPECT_EQ(list.find("EHAM"), &airports[1]);
    EXPECT_EQ(list.find("eham"), nullptr);
    EXPECT_EQ(list.find("EDDF"), nullptr);
}

// Each of the three cases must throw a UserErrorException whose text starts with the expected
// prefix. For the truncated file, only "88: <path> not loaded: " is fixed, since the parser's own
// words follow.
TEST_F(AirportsListTest, MissingFileOrRootIsUserError88) {
    const struct {
        const char* content;  // nullptr: no file
        std::string error;
    } cases[] = {
        {nullptr, fmt::format("88: {} not loaded: File was not found", listPathText())},
        {"<?xml version=\"1.0\"?>\n<airport code=\"EHAM\" lat=\"1\" lon=\"2\" alt=\"3\"/>\n",
         fmt::format("88: Missing <airports> root in: {}", listPathText())},
        {"<airports><airport code=\"EHAM\"", fmt::format("88: {} not loaded: ", listPathText())},
    };
    for (const auto& c : cases) {
        // Removed first so the no-file case really has no file, and each later case writes its own
        // content.
        fs::remove(airportsListPath);
        if (c.content != nullptr) test::writeFile(airportsListPath, c.content);
        try {
            gf_readAirports(airportsListFile);
            // Reached only when the read did not throw.
            ADD_FAILURE() << "no error for " << c.error;
        } catch (const UserErrorException& e) {
            // rfind with position 0 returns 0 only when the message starts with the expected text.
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
        }
        // A failed read leaves the shared list empty and unable to answer.
        EXPECT_TRUE(gf_airports().empty());
        EXPECT_EQ(gf_lookupAirport("EHAM"), std::nullopt);
    }
}

TEST_F(AirportsListTest, TheProgramReadsItsListOnceAndThenLetsTheDestinationBoxLookUp) {
    EXPECT_EQ(gf_lookupAirport("LSZH"), std::nullopt);
    // The fixture's sample list, which the log line below shows holds 13 airports.
    ASSERT_TRUE(gf_readAirports(airportsListFile));
    EXPECT_EQ(logCount(fmt::format("13 airports read from '{}'", listPathText())), 1);

    const std::optional<LatLon> zurich = gf_lookupAirport("LSZH");
    ASSERT_TRUE(zurich.has_value());
    EXPECT_DOUBLE_EQ(zurich->lat, 47.458056);
    EXPECT_DOUBLE_EQ(zurich->lon, 8.548056);
    // Lookups match the whole code exactly: a lower-case code and a prefix both miss.
    EXPECT_EQ(gf_lookupAirport("lszh"), std::nullopt);
    EXPECT_EQ(gf_lookupAirport("LSZ"), std::nullopt);
    ASSERT_TRUE(gf_findAirport("KMSP").has_value());
    // gf_findAirport gives the whole record, so its text carries the iata code in brackets.
    EXPECT_EQ(gf_airportText(*gf_findAirport("KMSP")), "KMSP (MSP)");
    EXPECT_EQ(gf_findAirport("eham"), std::nullopt);

    // A later start-up only answers, whatever the file now holds.
    fs::remove(airportsListPath);
    // With the file removed, the second read logs nothing and the 13 airports stay: once read, the
    // list is not read again.
    markLog();
    EXPECT_TRUE(gf_readAirports(airportsListFile));
    EXPECT_TRUE(newLogLines().empty());
    EXPECT_EQ(gf_airports().size(), 13u);

    // A list without airports reads, but answers false.
    gf_forgetAirports();
    // After gf_forgetAirports, lookups miss again until the next read.
    EXPECT_EQ(gf_lookupAirport("LSZH"), std::nullopt);
    test::writeFile(airportsListPath, "<airports><other/></airports>");
    EXPECT_FALSE(gf_readAirports(airportsListFile));
    EXPECT_FALSE(gf_readAirports(airportsListFile));
    // A root with no airport elements reads without error but returns false. The second call only
    // answers, so "0 airports read" is logged once.
    EXPECT_EQ(logCount(fmt::format("0 airports read from '{}'", listPathText())), 1);
}

}  // namespace
}  // namespace vorn
