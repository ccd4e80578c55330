// Real compiled scenery: the add-on airport LEAB (Los Llanos, Albacete) as the
// simulator's compiler wrote it for Prepar3D v5 (airport record 0xAB) and v4
// (0x3C), read by the scan's own reader and compared with the compiler's
// source XML: every parking spot and the helipad, by name, position, heading,
// radius and kind, and the airport's code, name and altitude. The package's
// other files hold no airport and give no scan message.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "airports/bgl_airports.h"
#include "airports/scan_messages.h"
#include "core/task_limit.h"
#include "support/files.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

constexpr double kFeetPerMetre = 3.2808399;
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kFullCircle = 6.283185307179586;
// One unit of the packed coordinates: 180 / 2^29 and 480 / 2^30 degrees.
constexpr double kLatitudeUnit = 3.3527612686157227e-7;
constexpr double kLongitudeUnit = 4.470348358154297e-7;
constexpr double kMetresTolerance = 1e-4;
constexpr double kHeadingTolerance = 1e-6;  // radians; the compiler keeps floats

fs::path fixture(const std::string& name) { return test::sharedPath("fixtures/bgl") / name; }

// The compiler's parking types as the BGL format numbers them; the reader
// skips 0 and 12 to 15, makes 5 a cargo stand and 1 to 7 ramps.
const std::map<std::string, int> kParkingTypes = {
    {"NONE", 0},           {"RAMP_GA", 1},         {"RAMP_GA_SMALL", 2}, {"RAMP_GA_MEDIUM", 3},
    {"RAMP_GA_LARGE", 4},  {"RAMP_CARGO", 5},      {"RAMP_MIL_CARGO", 6}, {"RAMP_MIL_COMBAT", 7},
    {"GATE_SMALL", 8},     {"GATE_MEDIUM", 9},     {"GATE_HEAVY", 10},   {"DOCK_GA", 11},
    {"FUEL", 12},          {"VEHICLE", 13},
};

// The prefix of a stand's identifier by the compiler's parking name (the
// program's table of name codes: PARKING is code 1, "r"; GATE_A.. are 12..).
std::string prefixOf(const std::string& name) {
    static const std::map<std::string, std::string> prefixes = {
        {"NONE", ""},        {"PARKING", "r"},   {"N_PARKING", "p"},  {"NE_PARKING", "np"},
        {"E_PARKING", "ep"}, {"SE_PARKING", "sep"}, {"S_PARKING", "sp"}, {"SW_PARKING", "swp"},
        {"W_PARKING", "wp"}, {"NW_PARKING", "nwp"}, {"GATE", "g"},      {"DOCK", ""},
    };
    if (const auto it = prefixes.find(name); it != prefixes.end()) return it->second;
    if (name.size() == 6 && name.rfind("GATE_", 0) == 0) return name.substr(5);
    ADD_FAILURE() << "parking name " << name;
    return {};
}

// "701.344M" -> 701.344
double metres(const char* text) {
    const std::string value = text;
    EXPECT_FALSE(value.empty());
    EXPECT_EQ(value.back(), 'M') << value;
    return std::stod(value);
}

double headingRad(double degrees) { return degrees == 0.0 ? kFullCircle : degrees * kRadiansPerDegree; }

struct ExpectedStand {
    double lat = 0, lon = 0, headingRad = 0, radiusMetres = 0;
    bool cargo = false, ramp = false, heli = false;
};

struct ExpectedAirport {
    std::string code, name, city;
    double altitudeMetres = 0;
    std::map<std::string, ExpectedStand> stands;
    size_t vehicles = 0;
};

ExpectedAirport fromSource(const fs::path& xml) {
    ExpectedAirport expected;
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(xml.c_str());
    EXPECT_TRUE(parsed) << parsed.description();
    const pugi::xml_node airport = document.child("FSData").child("Airport");
    expected.code = airport.attribute("ident").as_string();
    expected.name = airport.attribute("name").as_string();
    expected.city = airport.attribute("city").as_string();
    expected.altitudeMetres = metres(airport.attribute("alt").as_string());
    int helipads = 0;
    for (const pugi::xml_node pad : airport.children("Helipad")) {
        ExpectedStand stand;
        stand.lat = pad.attribute("lat").as_double();
        stand.lon = pad.attribute("lon").as_double();
        stand.headingRad = headingRad(pad.attribute("heading").as_double());
        stand.radiusMetres = metres(pad.attribute("width").as_string()) / 2;
        stand.heli = true;
        expected.stands[fmt::format("helipad{}", ++helipads)] = stand;
    }
    for (const pugi::xml_node spot : airport.children("TaxiwayParking")) {
        const auto type = kParkingTypes.find(spot.attribute("type").as_string());
        if (type == kParkingTypes.end()) {
            ADD_FAILURE() << "parking type " << spot.attribute("type").as_string();
            continue;
        }
        if (type->second == 0 || type->second > 11) {
            ++expected.vehicles;
            continue;
        }
        ExpectedStand stand;
        stand.lat = spot.attribute("lat").as_double();
        stand.lon = spot.attribute("lon").as_double();
        stand.headingRad = headingRad(spot.attribute("heading").as_double());
        stand.radiusMetres = metres(spot.attribute("radius").as_string());
        stand.cargo = type->second == 5;
        stand.ramp = type->second >= 1 && type->second <= 7;
        const std::string id =
            prefixOf(spot.attribute("name").as_string()) + std::to_string(spot.attribute("number").as_int());
        EXPECT_TRUE(expected.stands.emplace(id, stand).second) << "identifier " << id << " twice in the source";
    }
    return expected;
}

struct Read {
    std::vector<ApfData> airports;
    std::vector<uint32_t> nextHelipadNumbers;
    std::vector<std::string> messages;
};

// The scan's pre-check and its task body on one file.
Read readWithTheScan(const fs::path& path, bool& preCheck) {
    gf_takeScanMessages();
    preCheck = lf_readBGLfile(path);
    Read read;
    runningTasks = 1;  // the task's count, released by the task
    lf_processBGLfile(path, [&read](ApfData& airport, const std::string&, uint32_t nextHelipadNumber) {
        read.airports.push_back(airport);
        read.nextHelipadNumbers.push_back(nextHelipadNumber);
    });
    EXPECT_EQ(runningTasks.load(), 0);
    read.messages = gf_takeScanMessages();
    return read;
}

TEST(BglRealScenery, BothCompiledFilesGiveTheSourcesStands) {
    const ExpectedAirport expected = fromSource(fixture("LEAB_ADEP5_ARV187.xml"));
    ASSERT_EQ(expected.code, "LEAB");
    ASSERT_EQ(expected.stands.size(), 69u);  // 68 parking spots and the helipad
    ASSERT_EQ(expected.vehicles, 3u);        // VEHICLE spots: no stands
    // The v5 record holds the source's altitude in millimetres and its name;
    // the v4 record was compiled with the altitude in whole metres (701.000 m)
    // and the city as the airport's name (its name record says "Albacete").
    const struct {
        const char* file;
        double altitudeMetres;
        std::string name;
    } files[] = {
        {"LEAB_ADEP5_ARV187.bgl", expected.altitudeMetres, expected.name},
        {"LEAB_ADEP4_ARV187.bgl", std::floor(expected.altitudeMetres), expected.city},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        bool preCheck = false;
        const Read read = readWithTheScan(fixture(f.file), preCheck);
        EXPECT_TRUE(preCheck);
        EXPECT_EQ(read.messages, std::vector<std::string>{});
        ASSERT_EQ(read.airports.size(), 1u);
        const ApfData& airport = read.airports[0];
        EXPECT_EQ(airport.code, expected.code);
        EXPECT_EQ(airport.airportName, f.name);
        EXPECT_EQ(airport.altitude, std::lround(f.altitudeMetres * kFeetPerMetre));
        EXPECT_EQ(read.nextHelipadNumbers[0], 2u);
        ASSERT_EQ(airport.stands.size(), expected.stands.size());
        for (const ParkStand& stand : airport.stands) {
            SCOPED_TRACE(stand.name);
            const auto it = expected.stands.find(stand.name);
            ASSERT_NE(it, expected.stands.end());
            const ExpectedStand& e = it->second;
            EXPECT_NEAR(stand.position.lat, e.lat, kLatitudeUnit);
            EXPECT_NEAR(stand.position.lon, e.lon, kLongitudeUnit);
            EXPECT_NEAR(stand.headingRad, e.headingRad, kHeadingTolerance);
            EXPECT_NEAR(stand.radiusNm * 1852.0, e.radiusMetres, kMetresTolerance);
            EXPECT_EQ(stand.cargo, e.cargo);
            EXPECT_EQ(stand.ramp, e.ramp);
            EXPECT_EQ(stand.heli, e.heli);
            EXPECT_FALSE(stand.duplicateId);
        }
    }
}

// An exclusion file and an object file of the package (with the usual
// header, no airport section) and an old object file without that header.
TEST(BglRealScenery, ThePackagesOtherFilesGiveNoAirportAndNoMessage) {
    for (const char* file : {"LEAB_ADEP5_ARV187_CVX_a.bgl", "taximarks.bgl", "parking 01.bgl"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(fs::is_regular_file(fixture(file)));
        bool preCheck = true;
        const Read read = readWithTheScan(fixture(file), preCheck);
        EXPECT_FALSE(preCheck);
        EXPECT_TRUE(read.airports.empty());
        EXPECT_EQ(read.messages, std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace vorn
