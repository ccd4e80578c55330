// The airports of scenery files written by tools/bgl_writer: codes, names,
// altitudes and the stands made of parking spots and helipads.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "airports/bgl_airports.h"
#include "airports/scan_messages.h"
#include "bgl_writer.h"

namespace vorn {
namespace {

// For checking headings converted from degrees to radians.
constexpr double kPi = 3.141592653589793;

// Entries in the three vectors are collected together per airport handed to the callback; messages
// cover the whole read.
struct ReadResult {
    std::vector<ApfData> airports;
    std::vector<uint32_t> nextHelipadNumbers;
    std::vector<std::string> messages;
};

ReadResult readBgl(const bglw::BglFile& file) {
    // Takes any earlier messages first so the result holds only this read's.
    gf_takeScanMessages();
    ReadResult result;
    const std::vector<uint8_t> bytes = bglw::writeBgl(file);
    // The file is always read as "test.bgl", the name the scan messages end with. Each airport is
    // copied out together with the next helipad number passed along with it.
    lf_processBGLbytes(bytes, "test.bgl", [&result](ApfData& airport, const std::string& path,
                                                            uint32_t nextHelipadNumber) {
        EXPECT_EQ(path, "test.bgl");
        result.airports.push_back(airport);
        result.nextHelipadNumbers.push_back(nextHelipadNumber);
    });
    result.messages = gf_takeScanMessages();
    return result;
}

// "CODE 'name' ALT ft: stand stand ..." per airport; a stand's name with
// "/c" cargo, "/r" ramp, "/h" heli; then "| message" per scan message.
std::string summary(const ReadResult& result) {
    // Airports follow each other with no blank after ";". A file with no airport and no message
    // gives an empty string, as the skipped rows expect.
    std::string text;
    for (const ApfData& airport : result.airports) {
        text += fmt::format("{} '{}' {} ft:", airport.code, airport.airportName, airport.altitude);
        for (const ParkStand& stand : airport.stands)
            text += " " + stand.name + (stand.cargo ? "/c" : "") + (stand.ramp ? "/r" : "") + (stand.heli ? "/h" : "");
        text += ";";
    }
    for (const std::string& message : result.messages) text += " | " + message;
    return text;
}

bglw::Parking spot(uint32_t nameCode, uint32_t number, float radius, uint32_t type = 8, double lat = 47.0,
                   double lon = 8.0) {
    bglw::Parking parking;
    parking.nameCode = nameCode;
    parking.number = number;
    parking.radiusMetres = radius;
    parking.type = type;
    parking.latitude = lat;
    parking.longitude = lon;
    return parking;
}

bglw::Airport airportWith(std::vector<bglw::Parking> parking, bool ab = false) {
    // Every airport made here is LSZH "Zurich"; the name code and number of each spot make the
    // stand names.
    bglw::Airport airport;
    airport.ab = ab;
    airport.code = "LSZH";
    airport.names = {"Zurich"};
    airport.parking = std::move(parking);
    return airport;
}

struct Case {
    const char* label;
    bglw::BglFile file;
    std::string expected;
};

bglw::BglFile withHeaderSize(uint32_t size) {
    // A header size of 56 reads the airport; 60 gives no airport and no message.
    bglw::BglFile file = bglw::oneAirport(airportWith({spot(10, 1, 20)}));
    file.headerSize = size;
    return file;
}

bglw::BglFile excluded() {
    bglw::BglFile file = bglw::oneAirport(airportWith({spot(10, 1, 20)}));
    // A section with kExcludedFlag gives no airport.
    file.sections[0].flags = bglw::kExcludedFlag;
    return file;
}

bglw::BglFile named(const std::string& code, std::vector<std::string> names, double feet = 1416.0) {
    // No parking at all, so a summary ends in "ft:;" and only the code, name and altitude are
    // checked.
    bglw::Airport airport = airportWith({});
    airport.code = code;
    airport.names = std::move(names);
    airport.altitudeFeet = feet;
    return bglw::oneAirport(airport);
}

bglw::BglFile twoSubsections() {
    bglw::BglFile file;
    bglw::Section other;
    // A section of another type comes first; the reader must skip it and still read both
    // subsections of the next one, in order.
    other.type = 0x65;
    bglw::Airport first = airportWith({spot(10, 1, 20)});
    bglw::Airport second = airportWith({spot(2, 5, 20)}, true);
    second.code = "KSEA";
    second.names = {"Seattle"};
    bglw::Section section;
    section.subsections = {bglw::Subsection{{first}, {}}, bglw::Subsection{{second}, {}}};
    file.sections = {other, section};
    return file;
}

bglw::BglFile afterData() {
    bglw::BglFile file = bglw::oneAirport(airportWith({spot(10, 1, 20)}));
    bglw::Airport hidden = airportWith({spot(10, 2, 20)});
    hidden.code = "EGLL";
    // An airport stored after a subsection's data is not read, so EGLL is absent.
    file.sections[0].subsections[0].afterData = {hidden};
    return file;
}

TEST(BglAirports, FilesGiveTheirAirportsAndStands) {
    const std::string msgFile = " in test.bgl";
    // Duplicate stand IDs keep their order and are lettered by radius. The largest keeps the plain
    // name, the next gets "a" and so on: radii 10, 30, 20 give g1b, g1, g1a. With eight duplicates
    // the smallest (11) is dropped with a warning. Radii of exactly 1.0 and 200.0 m are skipped
    // while 1.01 and 199.9 stay. Types 0 and 12 are skipped, 5 is cargo and ramp, 1 and 7 ramps,
    // and 8 and 11 plain. A 50-character name is cut to 44 characters, while 41 are kept.
    const std::vector<Case> cases = {
        {"header size 60", withHeaderSize(60), ""},
        {"section flag 0x10000", excluded(), ""},
        {"header size 56", withHeaderSize(56), "LSZH 'Zurich' 1416 ft: g1;"},
        {"three duplicates, lettered by radius",
         bglw::oneAirport(airportWith({spot(10, 1, 10), spot(10, 1, 30), spot(10, 1, 20), spot(10, 2, 5)})),
         "LSZH 'Zurich' 1416 ft: g1b g1 g1a g2;"},
        {"eight duplicates: seven kept",
         bglw::oneAirport(airportWith({spot(10, 1, 11), spot(10, 1, 12), spot(10, 1, 13), spot(10, 1, 14),
                                       spot(10, 1, 15), spot(10, 1, 16), spot(10, 1, 17), spot(10, 1, 18)})),
         "LSZH 'Zurich' 1416 ft: g1f g1e g1d g1c g1b g1a g1; | ===> Warning: more than 6 duplicate IDs g1" +
             msgFile},
        {"radius bounds",
         bglw::oneAirport(airportWith({spot(2, 1, 1.0f), spot(2, 2, 1.01f), spot(2, 3, 199.9f), spot(2, 4, 200.0f)})),
         "LSZH 'Zurich' 1416 ft: p2 p3; | Skipped position with radius 1.0 m in test.bgl"
         " | Skipped position with radius 200.0 m in test.bgl"},
        {"position 0/0", bglw::oneAirport(airportWith({spot(2, 1, 20, 8, 0.0, 0.0), spot(2, 2, 20)})),
         "LSZH 'Zurich' 1416 ft: p2; | LatLon 0.000000,0.000000 invalid (skipped)"},
        {"name codes 0, 11 and 12", bglw::oneAirport(airportWith({spot(0, 7, 20), spot(11, 8, 20), spot(12, 9, 20)})),
         "LSZH 'Zurich' 1416 ft: 7 8 A9;"},
        {"types: 0 and 12 skipped, 5 cargo, 1 to 7 ramps",
         bglw::oneAirport(airportWith({spot(2, 1, 20, 0), spot(2, 2, 20, 5), spot(2, 3, 20, 7), spot(2, 4, 20, 8),
                                       spot(2, 5, 20, 11), spot(2, 6, 20, 12), spot(2, 7, 20, 1)})),
         "LSZH 'Zurich' 1416 ft: p2/c/r p3/r p4 p5 p7/r;"},
        {"50-character name", named("LSZH", {std::string(25, 'N') + std::string(25, 'm')}),
         "LSZH '" + std::string(25, 'N') + std::string(19, 'm') + "' 1416 ft:;"},
        {"41-character name", named("LSZH", {std::string(41, 'x')}), "LSZH '" + std::string(41, 'x') + "' 1416 ft:;"},
        {"identifier with a blank", named("K1 A", {"Blank"}), ""},
        {"three letters and a blank", named("KSE ", {"Blank"}), ""},
        {"three letters", named("KSE", {"Short"}), ""},
        {"names that differ", named("LSZH", {"Zurich", "Kloten"}), "LSZH '' 1416 ft:;"},
        {"the same name twice", named("LSZH", {"Zurich", "Zurich"}), "LSZH 'Zurich' 1416 ft:;"},
        {"11000 ft kept", named("LSZH", {"High"}, 11000.0), "LSZH 'High' 11000 ft:;"},
        {"-30 ft kept", named("LSZH", {"Low"}, -30.0), "LSZH 'Low' -30 ft:;"},
        {"25000 ft gives 0", named("LSZH", {"Sky"}, 25000.0),
         "LSZH 'Sky' 0 ft:; | ===> Altitude 25000 ft of LSZH out of range, taken as 0 in test.bgl"},
        {"two subsections, both read", twoSubsections(), "LSZH 'Zurich' 1416 ft: g1;KSEA 'Seattle' 1416 ft: p5;"},
        {"records after a subsection's data", afterData(), "LSZH 'Zurich' 1416 ft: g1;"},
    };
    // The label is printed with any mismatch so the failing row can be found in the table.
    for (const Case& c : cases) EXPECT_EQ(summary(readBgl(c.file)), c.expected) << c.label;
}

// A compiled airport record holds many sub-records the reader has no use
// for (runways, taxiway points and paths, aprons, jetways, frequencies), in
// an order of its compiler's: the airport read is the same as without them.
TEST(BglAirports, OtherSubRecordsAndAnyOrderGiveTheSameAirport) {
    // Extra sub-records of the kinds a compiled airport holds, each pair handed to the writer's
    // otherRecords unchanged.
    const std::vector<std::pair<uint16_t, uint32_t>> compiled{{0x04, 52}, {0x1A, 134}, {0x1C, 88},
                                                              {0x37, 40}, {0x3A, 6},   {0x12, 24}};
    for (const bool ab : {false, true}) {
        bglw::Airport airport = airportWith({spot(10, 1, 20, 8, 47.001, 8.002), spot(2, 7, 30, 5, 47.002, 8.001)}, ab);
        bglw::Helipad pad;
        pad.latitude = 47.003;
        airport.helipads = {pad};
        // The reference read: two spots plus one helipad give three stands.
        const ReadResult plain = readBgl(bglw::oneAirport(airport));
        ASSERT_EQ(plain.airports.size(), 1u);
        ASSERT_EQ(plain.airports[0].stands.size(), 3u);
        struct Variant {
            const char* label;
            bool others, namesLast;
        };
        for (const Variant v : {Variant{"other sub-records", true, false}, Variant{"names last", false, true},
                                Variant{"both", true, true}}) {
            SCOPED_TRACE(fmt::format("{}{}", v.label, ab ? ", 0xAB" : ""));
            bglw::Airport variant = airport;
            if (v.others) variant.otherRecords = compiled;
            variant.namesLast = v.namesLast;
            const ReadResult read = readBgl(bglw::oneAirport(variant));
            // Summaries alone would miss geometry, so positions, headings and radii are compared
            // exactly below.
            EXPECT_EQ(summary(read), summary(plain));
            ASSERT_EQ(read.airports.size(), 1u);
            ASSERT_EQ(read.airports[0].stands.size(), 3u);
            for (size_t i = 0; i < 3; ++i) {
                const ParkStand& a = read.airports[0].stands[i];
                const ParkStand& b = plain.airports[0].stands[i];
                EXPECT_EQ(a.position.lat, b.position.lat);
                EXPECT_EQ(a.position.lon, b.position.lon);
                EXPECT_EQ(a.headingRad, b.headingRad);
                EXPECT_EQ(a.radiusNm, b.radiusNm);
            }
        }
    }
}

TEST(BglAirports, TwoAirportsInOneFileKeepTheirNames) {
    bglw::Airport first = airportWith({spot(10, 1, 20)});
    bglw::Airport second = airportWith({spot(10, 1, 20)}, true);
    second.code = "LSGG";
    second.names = {"Geneva"};
    bglw::BglFile file = bglw::oneAirport(first);
    // The second airport shares the first one's subsection; each keeps its own code and name.
    file.sections[0].subsections[0].airports.push_back(second);
    EXPECT_EQ(summary(readBgl(file)), "LSZH 'Zurich' 1416 ft: g1;LSGG 'Geneva' 1416 ft: g1;");
}

TEST(BglAirports, StandsHaveTheirPositionHeadingAndRadius) {
    bglw::Parking gate = spot(10, 12, 37.04f, 8, 45.0, -73.5);
    gate.headingDegrees = 90.0f;
    gate.airlines = {"SWR", "DLH", "AUA"};
    bglw::Parking north = spot(10, 13, 20, 8, 45.001, -73.5);
    north.headingDegrees = 0.0f;
    bglw::Airport airport = airportWith({gate, north}, true);
    airport.helipads = {bglw::Helipad{45.002, -73.501, 30.0f, 359.0f}, bglw::Helipad{45.003, -73.501, 20.0f, 0.0f},
                        bglw::Helipad{45.002, -73.501, 30.0f, 10.0f}};
    // Traced: helipads come first, named helipad1 and helipad2 in order. A size of 30 m gives a
    // radius of 15/1852 nm. A heading of 0 degrees is stored as 2π, and 90 as π/2. The third
    // helipad repeats the first one's position and is skipped with one message, which leaves 3 as
    // the next helipad number. The gate's 37.04 m radius becomes 37.04/1852 nm.
    const ReadResult result = readBgl(bglw::oneAirport(airport));
    ASSERT_EQ(result.airports.size(), 1u);
    const std::vector<ParkStand>& stands = result.airports[0].stands;
    ASSERT_EQ(stands.size(), 4u);
    EXPECT_EQ(stands[0].name, "helipad1");
    EXPECT_TRUE(stands[0].heli);
    EXPECT_NEAR(stands[0].headingRad, 359.0 * kPi / 180.0, 1e-9);
    EXPECT_NEAR(stands[0].radiusNm, 15.0 / 1852.0, 1e-12);
    EXPECT_NEAR(stands[0].position.lat, 45.002, 1e-6);
    EXPECT_NEAR(stands[0].position.lon, -73.501, 1e-6);
    EXPECT_EQ(stands[1].name, "helipad2");
    EXPECT_DOUBLE_EQ(stands[1].headingRad, 2 * kPi);
    EXPECT_EQ(result.nextHelipadNumbers[0], 3u);
    EXPECT_EQ(stands[2].name, "g12");
    EXPECT_NEAR(stands[2].position.lat, 45.0, 1e-6);
    EXPECT_NEAR(stands[2].position.lon, -73.5, 1e-6);
    EXPECT_NEAR(stands[2].headingRad, kPi / 2, 1e-9);
    EXPECT_NEAR(stands[2].radiusNm, 37.04 / 1852.0, 1e-7);
    EXPECT_EQ(stands[3].name, "g13");
    EXPECT_DOUBLE_EQ(stands[3].headingRad, 2 * kPi);
    for (const ParkStand& stand : stands) EXPECT_FALSE(stand.duplicateId) << stand.name;
    ASSERT_EQ(result.messages.size(), 1u);
    EXPECT_EQ(result.messages[0], "double helipad Zurich (skipped) 45.002000,-73.501000");
}

TEST(BglAirports, IdentifiersDecodeInBase38) {
    const struct {
        uint32_t word;
        std::string text;
        bool valid;
    } cases[] = {
        {bglw::encodeIdentifier("KSEA"), "KSEA", true}, {bglw::encodeIdentifier("K1 A"), "K1 A", false},
        {bglw::encodeIdentifier("EG11"), "EG11", true}, {bglw::encodeIdentifier("KSE"), "KSE", false},
        {0, " ", false},                                {bglw::encodeIdentifier("ABCDE"), "ABCDE", false},
    };
    // "K1 A", three letters, five letters and 0 all decode to text but are flagged invalid; "KSEA"
    // and "EG11" are valid.
    for (const auto& c : cases) {
        // Starts opposite to the expected value, so the check passes only if the call sets the
        // flag itself.
        bool valid = !c.valid;
        EXPECT_EQ(lf_decodeIdentifierOrRegionCode(c.word, valid), c.text);
        EXPECT_EQ(valid, c.valid) << c.text;
    }
}

}  // namespace
}  // namespace vorn
