// The airport park file: its reader and writer agree (round trips in both
// modes), the format's edge cases, and values that are checked on reading.
#include "airports/park_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <pugixml.hpp>

#include "airports/park_file_read.h"
#include "airports/park_file_sources.h"
#include "core/geometry.h"
#include "core/panel/panel_requests.h"
#include "core/paths.h"
#include "core/settings.h"
#include "support/files.h"
#include "support/park_files.h"
#include "support/program_folder.h"
#include "support/stands.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::apfHeader;
using test::apfParameter;
using test::apfText;
using test::ApfRead;
using test::optionOf;
using test::readPark;
using test::StandBuilder;

constexpr LatLon kOrigin{47.25, 8.5};
// Radii are written with one decimal in metres (18.52 m comes out as "18.5" in WrittenFilesTable),
// so a radius read back may differ by up to 0.05 m.
constexpr double kRadiusToleranceMetres = 0.05;

// Gives a copy of the option an airline, a callsign and a coupled callsign, with A320 as the type
// for every option.
StandOption namedOption(StandOption o, const std::string& airline, const std::string& callsign,
                        const std::string& coupled) {
    o.airline = airline;
    o.type = "A320";
    o.callsign = callsign;
    o.coupledCallsign = coupled;
    return o;
}

// Three stands covering the flags and options the file keeps: A1 with a normal and a soft option,
// "B 2" with a blank in its name and cargo and ramp set, and H1 as a helicopter stand.
std::vector<ParkStand> sampleStands() {
    return {StandBuilder("A1", 20.0)
                .at(kOrigin, 0, 0)
                .option(namedOption(optionOf("TESTREG1", 1, {3, 4, 5}, 1), "SWR", "SWR12", "SWR13"))
                .option(namedOption(optionOf("TESTREG2", 7, {47}, 2, kSoftOption), "DLH", "", "")),
            StandBuilder("B 2", 31.5).at(kOrigin, 100, 0).flag(&ParkStand::cargo).flag(&ParkStand::ramp),
            StandBuilder("H1", 9.0).at(kOrigin, 0, 200).flag(&ParkStand::heli)};
}

// Positions are compared to 1e-6 degrees, headings to 0.1 degree, and radii in metres within
// kRadiusToleranceMetres. Options are compared field by field, and only when asked, since a
// generated file holds none.
void expectSameStands(const std::vector<ParkStand>& read, const std::vector<ParkStand>& written, bool options) {
    ASSERT_EQ(read.size(), written.size());
    for (size_t i = 0; i < read.size(); ++i) {
        const ParkStand& r = read[i];
        const ParkStand& w = written[i];
        SCOPED_TRACE(w.name);
        EXPECT_EQ(r.name, w.name);
        EXPECT_NEAR(r.position.lat, w.position.lat, 1e-6);
        EXPECT_NEAR(r.position.lon, w.position.lon, 1e-6);
        EXPECT_NEAR(r.headingRad, w.headingRad, 0.1 * kDegToRad);
        EXPECT_NEAR(r.radiusNm * kMetersPerNauticalMile, w.radiusNm * kMetersPerNauticalMile, kRadiusToleranceMetres);
        EXPECT_EQ(r.cargo, w.cargo);
        EXPECT_EQ(r.ramp, w.ramp);
        EXPECT_EQ(r.heli, w.heli);
        EXPECT_EQ(r.manual, w.manual);
        if (!options) continue;
        ASSERT_EQ(r.options.size(), w.options.size());
        for (size_t k = 0; k < r.options.size(); ++k) {
            const StandOption& a = r.options[k];
            const StandOption& b = w.options[k];
            EXPECT_EQ(std::tie(a.key, a.airline, a.type, a.callsign, a.coupledCallsign, a.slots, a.weekday, a.kind),
                      std::tie(b.key, b.airline, b.type, b.callsign, b.coupledCallsign, b.slots, b.weekday, b.kind));
        }
    }
}

class ParkFile : public test::ProgramFolderTest {
protected:
    // Clears parkFileHandmade, a global that changes what a written file holds (see the handmade
    // case of WrittenFilesTable), and makes the folder the test files are written to.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        parkFileHandmade = false;
        fs::create_directories(myThirdpartyFolder);
    }
    // Counts the log lines written since the last markLog that contain the text.
    long logLinesWith(const std::string& part) const {
        const auto lines = newLogLines();
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    // Tests build learned paths with this same publisher, "Test Scenery".
    static ApfData record(const std::string& code, std::vector<ParkStand> stands) {
        ApfData data;
        data.code = code;
        data.airportName = "Test Field";
        data.publisher = "Test Scenery";
        data.altitude = 1400;
        data.stands = std::move(stands);
        return data;
    }
};

TEST_F(ParkFile, GeneratedFileReadsBackWithTheSameStands) {
    const auto stands = sampleStands();
    // A generated file keeps geometry and flags but no options, and its meta data comes back in
    // the info.
    ASSERT_TRUE(gf_writeApf(record("LSZT", stands), myThirdpartyFolder / "LSZT.xml", kApfGenerated));
    const ApfRead read = readPark("LSZT", test::thirdpartyName("LSZT"));
    ASSERT_EQ(read.message, "");
    expectSameStands(read.stands, stands, false);
    for (const ParkStand& s : read.stands) EXPECT_TRUE(s.options.empty());
    EXPECT_EQ(read.info.altitude, 1400);
    EXPECT_EQ(read.info.publisher, "Test Scenery");
    EXPECT_EQ(read.info.airportName, "Test Field");
}

TEST_F(ParkFile, LearnedFileReadsBackWithTheSameOptionsAndFlags) {
    auto stands = sampleStands();
    ASSERT_TRUE(gf_writeApf(record("LSZT", stands), myThirdpartyFolder / "LSZT.xml", kApfGenerated));
    const std::string name = test::thirdpartyName("LSZT");
    const fs::path learned = lf_learnedFilePath(name, "Test Scenery");
    fs::create_directories(learned.parent_path());
    // The changed radius and cargo carry their changed marks. The learned file also adds a manual
    // stand, M9, that the generated file lacks.
    stands[1].radiusNm = 25.0 * kNauticalMilesPerMeter;
    stands[1].radiusChanged = true;
    stands[2].cargoChanged = true;
    stands[2].cargo = true;
    stands.push_back(StandBuilder("M9", 15.0).at(kOrigin, 300, 0).flag(&ParkStand::manual));
    // WEEK is on only while the learned file is written and off again before the read, so the
    // check below sees the value the file gave back.
    WEEK.value.store(true);
    ASSERT_TRUE(gf_writeApf(record("LSZT", stands), learned, kApfLearned));
    WEEK.value.store(false);

    const ApfRead read = readPark("LSZT", name);
    ASSERT_EQ(read.message, "");
    expectSameStands(read.stands, stands, true);
    EXPECT_TRUE(read.stands[1].radiusChanged);
    EXPECT_TRUE(read.stands[2].cargoChanged);
    EXPECT_TRUE(WEEK.value.load()) << "WEEK on survives the learned file";
    // The manual stand comes after the three generated ones and so gets id 4.
    EXPECT_EQ(read.stands[3].id, 4u);
}

// Each stand at the edge of what the file's texts hold: written, it reads back
// as the same stand, in a generated file and as a manual stand of a learned file.
TEST_F(ParkFile, EdgeValuesReadBackAsTheSameStands) {
    struct Edge {
        const char* what;
        LatLon position;
        double headingRad;
        double radiusMetres;
    };
    const std::vector<Edge> edges = {
        {"radius 0.04 m", kOrigin, 0.0, 0.04},
        {"radius 0.96 m", kOrigin, 0.0, 0.96},
        {"radius 200 m", kOrigin, 0.0, 200.0},
        {"latitude 0.0001004 on the meridian", {0.0001004, 0.0}, 0.0, 20.0},
        {"longitude -0.0001004 on the equator", {0.0, -0.0001004}, 0.0, 20.0},
        {"0.0000004 from 0/0", {0.0000004, 0.0}, 0.0, 20.0},
        {"the corners of the map", {-90.0, 180.0}, 0.0, 20.0},
        {"a heading of minus half a turn", kOrigin, -3.14159, 20.0},
        {"a heading beyond what degrees hold", kOrigin, 1.7e308, 20.0},
    };
    // Headings are compared on the circle: both sides are reduced with remainder by 2π. So
    // -3.14159 may read back as about +3.14159 and still differ by about 0, and 1.7e308 is reduced
    // the same way.
    const auto sameStand = [](const ParkStand& r, const Edge& e) {
        EXPECT_NEAR(r.position.lat, e.position.lat, 1e-6);
        EXPECT_NEAR(r.position.lon, e.position.lon, 1e-6);
        // A position read back must never be exactly 0/0, even for the stand 0.0000004 degrees
        // from it.
        EXPECT_NE(r.position.lat == 0.0 && r.position.lon == 0.0, true);
        EXPECT_NEAR(std::remainder(r.headingRad - std::remainder(e.headingRad, kTwoPi), kTwoPi), 0.0, 0.1 * kDegToRad);
        EXPECT_NEAR(r.radiusNm * kMetersPerNauticalMile, e.radiusMetres, kRadiusToleranceMetres);
    };
    const std::string name = test::thirdpartyName("LSZT");
    const fs::path learned = lf_learnedFilePath(name, "Test Scenery");
    for (const Edge& e : edges) {
        SCOPED_TRACE(e.what);
        const ParkStand edge = gf_parkPosition("E1", {}, e.position, e.headingRad, e.radiusMetres, 1, 1, 1);
        // Removed before each row, so the manual stand from the previous row's learned file does
        // not join the read.
        fs::remove(learned);
        ASSERT_TRUE(gf_writeApf(record("LSZT", {edge}), myThirdpartyFolder / "LSZT.xml", kApfGenerated));
        ApfRead read = readPark("LSZT", name);
        ASSERT_EQ(read.stands.size(), 1u) << read.message;
        sameStand(read.stands[0], e);

        // A manual stand this close to 0/0 is refused at its first read already.
        if (std::fabs(e.position.lat) <= 0.0001 && std::fabs(e.position.lon) <= 0.0001) continue;
        ParkStand manual = edge;
        manual.name = "M1";
        manual.manual = true;
        // The generated file is rewritten with one stand, A1, so the manual stand from the learned
        // file reads back second.
        ASSERT_TRUE(gf_writeApf(record("LSZT", {StandBuilder("A1", 20.0).at(kOrigin, 0, 0)}),
                                myThirdpartyFolder / "LSZT.xml", kApfGenerated));
        fs::create_directories(learned.parent_path());
        ASSERT_TRUE(gf_writeApf(record("LSZT", {manual}), learned, kApfLearned));
        read = readPark("LSZT", name);
        ASSERT_EQ(read.stands.size(), 2u) << read.message;
        EXPECT_TRUE(read.stands[1].manual);
        sameStand(read.stands[1], e);
    }
}

TEST_F(ParkFile, EdgeHalfHoursAndDaysReadBackAsTheSameOptions) {
    std::vector<ParkStand> stands = {StandBuilder("A1", 20.0)
                                         .at(kOrigin, 0, 0)
                                         .option(namedOption(optionOf("R1", 1, {0}, 1), "SWR", "SWR1", ""))
                                         .option(namedOption(optionOf("R2", 7, {47}, 2), "SWR", "", ""))
                                         .option(namedOption(optionOf("R3", 4, {0, 23, 24, 47}, 3), "SWR", "", ""))};
    StandOption wholeDay = namedOption(optionOf("R4", 3, {}, 4, kSoftOption), "SWR", "SWR4", "SWR5");
    // All 48 half-hour bits, 0 to 47, so the option covers the whole day. The other rows test the
    // first and last half hours and both sides of noon (23 and 24).
    wholeDay.slots = (uint64_t{1} << 48) - 1;
    stands[0].options.push_back(wholeDay);
    const std::string name = test::thirdpartyName("LSZT");
    // Written both ways: the generated file gives the stand and the learned one its options, so
    // the read must join them.
    ASSERT_TRUE(gf_writeApf(record("LSZT", stands), myThirdpartyFolder / "LSZT.xml", kApfGenerated));
    const fs::path learned = lf_learnedFilePath(name, "Test Scenery");
    fs::create_directories(learned.parent_path());
    ASSERT_TRUE(gf_writeApf(record("LSZT", stands), learned, kApfLearned));
    const ApfRead read = readPark("LSZT", name);
    ASSERT_EQ(read.message, "");
    expectSameStands(read.stands, stands, true);
}

struct WrittenCase {
    const char* what;
    int32_t mode;
    bool handmade;
    std::function<void(const pugi::xml_document&)> check;
};

// Finds a stand by its id attribute. It returns an empty node, which tests as false, when none
// matches.
pugi::xml_node standNamed(const pugi::xml_document& d, const char* id) {
    return d.child("parkpositions").find_child_by_attribute("parkpos", "id", id);
}
bool hasParameter(const pugi::xml_document& d, const char* name) {
    return bool(d.child("parameters").find_child_by_attribute("parameter", "name", name));
}

TEST_F(ParkFile, WrittenFilesTable) {
    // A1's radius is 0.01 nm, that is 18.52 m, which the generated file writes as "18.5".
    std::vector<ParkStand> stands = {
        StandBuilder("A1", 0.01 * kMetersPerNauticalMile)
            .at(kOrigin, 0, 0)
            .option(namedOption(optionOf("TESTREG1", 2, {1}, 1), "SWR", "SWR1", ""))
            .option(namedOption(optionOf("TESTREG2", 2, {1}, 2), "SWR", "", ""))
            .option(optionOf("FREE", 2, {1}, 0)),
        StandBuilder("A2", 20.0).at(kOrigin, 60, 0)};
    // A quarter turn in radians, written as "90.0" degrees.
    stands[0].headingRad = 1.5707963;
    const std::vector<WrittenCase> cases = {
        {"generated: geometry, no options, no settings", kApfGenerated, false,
         [](const pugi::xml_document& d) {
             const pugi::xml_node a1 = standNamed(d, "A1");
             EXPECT_STREQ(a1.attribute("radius").value(), "18.5");
             EXPECT_STREQ(a1.attribute("heading").value(), "90.0");
             EXPECT_FALSE(a1.child("opt"));
             EXPECT_FALSE(hasParameter(d, "LATERAL_RANGE"));
             EXPECT_FALSE(hasParameter(d, "WEEK"));
             EXPECT_TRUE(hasParameter(d, "altitude"));
         }},
        {"learned without changes: ids and options only; no free options", kApfLearned, false,
         [](const pugi::xml_document& d) {
             // A learned file keeps only the id of an unchanged stand. Of A1's three options, FREE
             // (kind 0) is left out, and the second has no cs because its callsign is empty.
             const pugi::xml_node a2 = standNamed(d, "A2");
             EXPECT_EQ(std::distance(a2.attributes_begin(), a2.attributes_end()), 1);
             const pugi::xml_node a1 = standNamed(d, "A1");
             EXPECT_FALSE(a1.attribute("radius"));
             EXPECT_EQ(std::distance(a1.children("opt").begin(), a1.children("opt").end()), 2);
             EXPECT_STREQ(a1.child("opt").attribute("cs").value(), "SWR1");
             EXPECT_FALSE(a1.child("opt").next_sibling("opt").attribute("cs"));
             EXPECT_FALSE(hasParameter(d, "altitude"));
             EXPECT_STREQ(d.child("parameters").find_child_by_attribute("parameter", "name", "WEEK")
                              .attribute("value").value(),
                          "true");
         }},
        {"handmade: full geometry, altitude and ratings", kApfLearned, true,
         [](const pugi::xml_document& d) {
             EXPECT_STREQ(standNamed(d, "A2").attribute("radius").value(), "20.0");
             // A handmade file gets the full geometry plus the handmade, altitude and Qf_real
             // parameters.
             EXPECT_TRUE(hasParameter(d, "handmade"));
             EXPECT_TRUE(hasParameter(d, "altitude"));
             EXPECT_TRUE(hasParameter(d, "Qf_real"));
         }},
    };
    // WEEK is on for every case, yet the generated case must still leave it out.
    WEEK.value.store(true);
    for (const WrittenCase& c : cases) {
        SCOPED_TRACE(c.what);
        parkFileHandmade = c.handmade;
        // A fresh folder for each case, so no file from an earlier case is read.
        const fs::path path = test::freshDir() / "XXXX.xml";
        ASSERT_TRUE(gf_writeApf(record("XXXX", stands), path, c.mode));
        pugi::xml_document d;
        ASSERT_TRUE(d.load_file(path.c_str()));
        c.check(d);
    }
}

struct ReadCase {
    const char* what;
    std::string parameters;
    std::string stands;
    bool withMeta;
    std::function<void(const ApfRead&)> check;
};

// Builds a parkpos row at longitude 8.5 with radius 20; extra attributes go inside the tag and
// options between the tags. The text is pasted as it is, so a lat text such as 0" longitude="0
// adds attributes of its own.
std::string at(const std::string& id, const std::string& lat, const std::string& extra = "",
               const std::string& options = "") {
    return "<parkpos id=\"" + id + "\" latitude=\"" + lat + "\" longitude=\"8.5\" heading=\"0\" radius=\"20\"" + extra +
           ">" + options + "</parkpos>";
}

// Each case writes LSZR anew with its parameters and stands, with or without the meta block, then
// checks the message or the stands read.
TEST_F(ParkFile, ReadTable) {
    const std::string good = at("G1", "47.25");
    const std::vector<ReadCase> cases = {
        {"meta without version is refused", apfHeader(), good, false,
         [](const ApfRead& r) { EXPECT_EQ(r.message, "LSZR: refused to load (copyright)"); }},
        {"a repeated id, one of them skipped", apfHeader(), good + at("G1", "0\" longitude=\"0"), true,
         [](const ApfRead& r) { EXPECT_EQ(r.message, "94: Parking position G1 appears more than once?"); }},
        {"no altitude", apfParameter("publisher", "p"), good, true,
         [](const ApfRead& r) { EXPECT_EQ(r.message, "65: Parameter altitude not found"); }},
        {"cs split at the first colon", apfHeader(),
         at("G1", "47.25", "", "<opt reg=\"R1\" day=\"1\" hh=\"2\" cs=\"SWR1:SWR2:X\"/><opt reg=\"R2\" day=\"1\" "
                               "hh=\"2\" cs=\"SWR3\"/>"),
         true,
         [](const ApfRead& r) {
             ASSERT_EQ(r.stands.at(0).options.size(), 2u);
             EXPECT_EQ(r.stands[0].options[0].callsign, "SWR1");
             EXPECT_EQ(r.stands[0].options[0].coupledCallsign, "SWR2:X");
             EXPECT_EQ(r.stands[0].options[1].coupledCallsign, "");
         }},
        {"neighbours at 30 m, not at 40 m", apfHeader(),
         at("N1", "47.25") + at("N2", "47.25026979") + at("N3", "47.25062950"), true,
         [](const ApfRead& r) {
             // Traced: 0.00026979 degrees of latitude is about 30 m, and 20 + 20 m exceeds 1.1 ×
             // 30 = 33 m. N3 lies about 40 m from N2, and 40 m does not exceed 1.1 × 40 = 44 m.
             ASSERT_EQ(r.stands.size(), 3u);
             EXPECT_EQ(r.stands[0].adjacent, std::vector<uint32_t>{2});
             EXPECT_EQ(r.stands[1].adjacent, std::vector<uint32_t>{1});
             EXPECT_TRUE(r.stands[2].adjacent.empty());
         }},
        {"a small stand 40 m from a large one is its neighbour (5 m + 40 m radius)", apfHeader(),
         "<parkpos id=\"S1\" latitude=\"47.25\" longitude=\"8.5\" heading=\"0\" radius=\"5\"/>"
         "<parkpos id=\"L1\" latitude=\"47.25035997\" longitude=\"8.5\" heading=\"0\" radius=\"40\"/>",
         true,
         [](const ApfRead& r) {
             // Traced: 0.00035997 degrees is about 40 m, and 5 + 40 = 45 m exceeds 1.1 × 40 = 44
             // m.
             ASSERT_EQ(r.stands.size(), 2u);
             EXPECT_EQ(r.stands[0].adjacent, std::vector<uint32_t>{2});
             EXPECT_EQ(r.stands[1].adjacent, std::vector<uint32_t>{1});
         }},
        {"day 9, hh 48, radius 1e9 and nan are skipped, the rest loads", apfHeader(),
         at("D1", "47.25", "", "<opt reg=\"R\" day=\"9\" hh=\"2\"/><opt reg=\"R\" day=\"2\" hh=\"2\"/>") +
             at("H1", "47.26", "", "<opt reg=\"R\" day=\"1\" hh=\"3,48\"/>") +
             "<parkpos id=\"R1\" latitude=\"47.27\" longitude=\"8.5\" radius=\"1e9\"/>" +
             "<parkpos id=\"R2\" latitude=\"47.28\" longitude=\"8.5\" radius=\"nan\"/>" +
             "<parkpos id=\"P1\" latitude=\"nan\" longitude=\"8.5\" radius=\"20\"/>" + at("OK", "47.29"),
         true,
         [](const ApfRead& r) {
             // Only the bad value's part is dropped. D1 keeps its day-2 option, H1 stays but loses
             // its option whose hh holds 48, and R1, R2 and P1 are left out, leaving D1, H1 and
             // OK.
             ASSERT_EQ(r.stands.size(), 3u);
             EXPECT_EQ(r.stands[0].name, "D1");
             ASSERT_EQ(r.stands[0].options.size(), 1u);
             EXPECT_EQ(r.stands[0].options[0].weekday, 2u);
             EXPECT_TRUE(r.stands[1].options.empty());
             EXPECT_EQ(r.stands[2].name, "OK");
         }},
        {"no stands", apfHeader(), "", true, [](const ApfRead& r) { EXPECT_EQ(r.message, "no stands found"); }},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        markLog();
        const std::string name = test::writeThirdparty("LSZR", apfText(c.parameters, c.stands, c.withMeta));
        ApfRead read = readPark("LSZR", name);
        // A refusal message starts with the file name, which depends on the folder; it is replaced
        // by the code so the expected text stays fixed.
        if (read.message.find("refused") != std::string::npos) read.message.replace(0, name.size(), "LSZR");
        c.check(read);
    }
}

TEST_F(ParkFile, SkippedValuesAreLoggedOnceEachWithFileAndStand) {
    const std::string name = test::writeThirdparty(
        "LSZS", apfText(apfHeader(),
                        at("D1", "47.25", "", "<opt reg=\"R\" day=\"9\" hh=\"2\"/>") +
                            at("H1", "47.26", "", "<opt reg=\"R\" day=\"1\" hh=\"48\"/>") +
                            "<parkpos id=\"R1\" latitude=\"47.27\" longitude=\"8.5\" radius=\"1e9\"/>" +
                            "<parkpos id=\"R2\" latitude=\"47.28\" longitude=\"8.5\" radius=\"nan\"/>"));
    // Marked after the file is written, so only the read's log lines count. Each skipped value
    // must be logged exactly once with the file's full path and the stand's id.
    markLog();
    ASSERT_EQ(readPark("LSZS", name).message, "");
    const std::string file = gf_pathToUtf8(myThirdpartyFolder / "LSZS.xml");
    for (const std::string stand : {"D1", "H1", "R1", "R2"})
        EXPECT_EQ(logLinesWith("===> " + file + ": stand '" + stand + "':"), 1) << stand;
}

TEST_F(ParkFile, WithoutLearnedFileParkingPercentageIs30AndDisabled) {
    // Set to 70 first, so the 30 after the read shows that the read set it.
    parking_percentage.value.store(70);
    const std::string name = test::writeThirdparty("LSZP", apfText(apfHeader(), at("G1", "47.25")));
    ASSERT_EQ(readPark("LSZP", name).message, "");
    EXPECT_EQ(parking_percentage.value.load(), 30);
    EXPECT_FALSE(enabled(parking_percentage));
    EXPECT_TRUE(parkAirportLoaded.load());
}

}  // namespace
}  // namespace vorn
