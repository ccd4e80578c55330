// The add-on airport scan of the start-up in the running program between both
// stand-ins: the simulator's scenery.cfg (UTF-16, in the program-data folder)
// names a folder of scenery files, one of which holds the airport the user
// aircraft stands on. The scan writes its report and a park file of that
// airport beside a park file of the user's, which it leaves as it was, and
// switches itself off; the traffic run loads the written park file and a
// generated arrival parks on one of its stands.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "airports/scenery_lists.h"
#include "bgl_writer.h"
#include "core/geometry.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/utf.h"
#include "support/files.h"
#include "support/live_traffic_program_win.h"
#include "support/settings_file.h"
#include "support/sim_link_fixture.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kScanTimeout = 90s;
constexpr auto kLoadTimeout = 60s;
constexpr auto kHookTimeout = 10s;
// About 100 s of traffic from the final approach to the stop, played 30 s
// behind its reports.
constexpr auto kArrivalTimeout = 200s;

// The airport of the test airports list and its elevation.
const std::string kCode = "KMSP";
const LatLon kAirport{44.882000, -93.221802};
constexpr double kElevationFt = 841.0;
// Two facing rows of ten stands, 120 m apart with the taxi lane between them:
// g1..g10 in the south row facing north, g11..g20 in the north row facing
// south, 60 m apart along the row. The user aircraft stands on g1.
constexpr int kStandsPerRow = 10;
constexpr double kStandSpacingM = 60.0;
constexpr double kRowNorthM = 60.0;
constexpr float kStandRadiusM = 25.0f;
constexpr uint32_t kGateNameCode = 10;  // "g"
constexpr uint32_t kGateType = 8;
constexpr uint32_t kObjectSection = 0x25;  // a section of another type than airports
const std::string kUserStand = "g1";
// The arrival stops in front of g20, the far end of the north row.
const std::string kArrivalStand = "g20";
constexpr double kArrivalOnStandM = 2.0;
const std::string kArrivalCallsign = "DAL1812";

// The user's own park file of another airport.
const std::string kUsersFile = R"(<?xml version="1.0"?>
<meta><info name="author" value="me"/><info name="version" value="3"/><info name="date" value="my day"/></meta>
<parameters><parameter name="airport_name" value="Heathrow, my own"/><parameter name="altitude" value="83"/></parameters>
<parkpositions>
<parkpos id="501" latitude="51.4710000" longitude="-0.4540000" heading="90.0" radius="30.0" cargo="false"></parkpos>
</parkpositions>
)";

// A point east and north of the airport's reference point (metres).
LatLon lf_at(double eastM, double northM) {
    return {kAirport.lat + northM / kGroundMetresPerDegree,
            kAirport.lon + eastM / (kGroundMetresPerDegree * std::cos(kAirport.lat * kDegToRad))};
}

double lf_metres(const LatLon& a, const LatLon& b) { return gf_distanceNm(a, b) * kMetersPerNauticalMile; }

struct Stand {
    double eastM = 0, northM = 0;
    float headingDeg = 0;
    LatLon at() const { return lf_at(eastM, northM); }
};

std::map<std::string, Stand> lf_stands() {
    std::map<std::string, Stand> stands;
    const double westM = -kStandSpacingM * (kStandsPerRow - 1) / 2.0;
    for (int k = 0; k < kStandsPerRow; ++k) {
        stands[fmt::format("g{}", k + 1)] = {westM + k * kStandSpacingM, -kRowNorthM, 0.0f};
        stands[fmt::format("g{}", k + 1 + kStandsPerRow)] = {westM + k * kStandSpacingM, kRowNorthM, 180.0f};
    }
    return stands;
}

// The scenery: the airport with its stands, a file with no airport section
// and an airport without stands.
void lf_writeScenery(const fs::path& folder, const std::map<std::string, Stand>& stands) {
    bglw::Airport airport;
    airport.code = kCode;
    airport.names = {"Minneapolis Test"};
    airport.latitude = kAirport.lat;
    airport.longitude = kAirport.lon;
    airport.altitudeFeet = kElevationFt;
    for (const auto& [name, stand] : stands) {
        bglw::Parking parking;
        parking.nameCode = kGateNameCode;
        parking.type = kGateType;
        parking.number = static_cast<uint32_t>(std::stoi(name.substr(1)));
        parking.radiusMetres = kStandRadiusM;
        parking.headingDegrees = stand.headingDeg;
        parking.latitude = stand.at().lat;
        parking.longitude = stand.at().lon;
        airport.parking.push_back(parking);
    }
    fs::create_directories(folder / "scenery");
    ASSERT_TRUE(bglw::writeBglFile(bglw::oneAirport(airport), folder / "scenery" / "KMSP_ADE.bgl"));
    bglw::Section filler;
    filler.type = kObjectSection;
    bglw::BglFile objects;
    objects.sections = {filler};
    ASSERT_TRUE(bglw::writeBglFile(objects, folder / "scenery" / "objects.bgl"));
    bglw::Airport bare;
    bare.code = "KFCM";
    bare.names = {"Flying Cloud"};
    bare.latitude = 44.8272;
    bare.longitude = -93.4571;
    ASSERT_TRUE(bglw::writeBglFile(bglw::oneAirport(bare), folder / "scenery" / "KFCM.bgl"));
}

// scenery.cfg as the simulator writes it: UTF-16LE with its mark, a stock
// area and the add-on area.
std::string lf_sceneryCfg(const fs::path& addonFolder) {
    const std::string text = "[General]\r\nTitle=Prepar3D Scenery\r\n\r\n"
                             "[Area.001]\r\nTitle=Default Terrain\r\nLocal=Scenery\\World\r\nLayer=1\r\nActive=TRUE\r\n"
                             "Required=TRUE\r\n\r\n"
                             "[Area.002]\r\nTitle=Minneapolis add-on\r\nLocal=" +
                             gf_pathToUtf8(addonFolder) + "\r\nLayer=2\r\nActive=TRUE\r\nRequired=FALSE\r\n";
    const std::wstring wide = gf_utf8ToUtf16(text);
    std::string bytes = "\xFF\xFE";
    for (const wchar_t c : wide) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes;
}

// Lands to the west north of the stands, taxis down to the lane between the
// rows, along it and up to the far stand of the north row, and stops there.
std::string lf_arrival(const Stand& target) {
    const double alt = kElevationFt;
    const auto at = [&](double eastM, double northM, double altitude, int knots, const char* where) {
        const LatLon p = lf_at(eastM, northM);
        return fmt::format("at {:.7f} {:.7f} {:.0f} {} {}\n", p.lat, p.lon, altitude, knots, where);
    };
    return fmt::format("flight 11010101 {} B739 N812DN KATL {}\n", kArrivalCallsign, kCode) +
           at(2200, 400, alt + 400, 140, "air") + at(1000, 400, alt, 130, "ground") +
           at(500, 400, alt, 27, "ground") + at(350, 400, alt, 25, "ground") + at(350, 0, alt, 25, "ground") +
           at(target.eastM, 0, alt, 10, "ground") + at(target.eastM, target.northM - 15, alt, 3, "ground") +
           at(target.eastM, target.northM - 8, alt, 0, "ground hold=30");
}

bool lf_exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

class AddonScanGuiTest : public test::LiveTrafficProgramTest {
protected:
    void SetUp() override {
        stands = lf_stands();
        const fs::path scenery = test::freshDir("addon_scenery") / "Minneapolis add-on";
        ASSERT_NO_FATAL_FAILURE(lf_writeScenery(scenery, stands));
        // The list lies where the program looks for it with its install path
        // (the program folder of this test).
        SIM_INSTALL_PATH.assign(gf_pathToUtf8(test::freshDir()));
        const std::optional<fs::path> list = lf_sceneryCfgPath();
        SIM_INSTALL_PATH.assign("");
        ASSERT_TRUE(list.has_value());
        sceneryCfg = *list;
        fs::create_directories(sceneryCfg.parent_path());
        test::writeFile(sceneryCfg, lf_sceneryCfg(scenery));

        const fs::path arrival = test::freshDir("addon_scan_arrival") / "arrival.traj";
        test::writeFile(arrival, lf_arrival(stands.at(kArrivalStand)));
        setup = {test::sourcePath("tests/traffic/fixtures/parking/LiveriesScanned.xml"), {arrival}};
        const Stand& user = stands.at(kUserStand);
        setup.simOptions =
            fmt::format("--flat-ground --user {:.7f},{:.7f},{:.0f}", user.at().lat, user.at().lon, kElevationFt);
        setup.settings = {{"SCAN_AIRPORTS", "true"}, {"AFG_AUTOMATIC", "true"}};
        setup.files = {{"airports/my_thirdparty/EGLL.xml", kUsersFile}};
    }
    void TearDown() override {
        LiveTrafficProgramTest::TearDown();
        std::error_code error;
        if (!sceneryCfg.empty()) fs::remove(sceneryCfg, error);
    }

    // The panel's texts and the labels beside the options, as the hooked
    // program logs them, from the latest request on.
    std::string panelTexts() {
        const size_t before = test::logLinesWith(dir, "Test: labels ").size();
        PostMessageW(window, test::kMsgTestLogPanel, 0, 0);
        if (!test::gf_waitUntil([&] { return test::logLinesWith(dir, "Test: labels ").size() > before; }, kHookTimeout))
            return {};
        return test::logLinesWith(dir, "Test: panel ").back() + "\n" + test::logLinesWith(dir, "Test: labels ").back();
    }

    std::map<std::string, Stand> stands;
    fs::path sceneryCfg;
    test::LiveTrafficSetup setup;
};

TEST_F(AddonScanGuiTest, TheScanWritesTheParkFileTheRunLoadsAndAnArrivalParksOnIt) {
    ASSERT_NO_FATAL_FAILURE(start(setup));

    // The scan: its report, the park file it generated, the user's file as it
    // was, and the scan switched off for the next start.
    const fs::path generated = dir / "airports" / "my_thirdparty" / (kCode + ".xml");
    ASSERT_TRUE(test::waitForLogWith(dir, "airports scan ends", kScanTimeout)) << log();
    const fs::path report = dir / "output" / "info" / "AirportsScanLog.txt";
    ASSERT_TRUE(lf_exists(report)) << log();
    EXPECT_NE(test::readFile(report).find("Generated KMSP.xml: 20 positions"), std::string::npos)
        << test::readFile(report);
    ASSERT_TRUE(lf_exists(generated)) << test::readFile(report);
    EXPECT_EQ(test::readFile(dir / "airports" / "my_thirdparty" / "EGLL.xml"), kUsersFile);
    EXPECT_EQ(test::valueOf(test::readEntries(test::programDataFolder() / "parameters.xml"), "SCAN_AIRPORTS"), "false");

    // The user aircraft's airport is loaded from the generated file, with
    // every stand.
    ASSERT_TRUE(test::waitForLogWith(dir, "User aircraft on the ground at " + kCode, kLoadTimeout)) << log();
    ASSERT_TRUE(test::waitForLogWith(dir, fmt::format("{:24}: 20", "num_parkpos"), kLoadTimeout)) << log();
    {
        const std::string text = log();
        const size_t read = text.find("Airport file read from '");
        ASSERT_NE(read, std::string::npos) << text;
        const std::string line = text.substr(read, text.find('\n', read) - read);
        EXPECT_NE(line.find("my_thirdparty"), std::string::npos) << line;
        EXPECT_NE(line.find(kCode + ".xml"), std::string::npos) << line;
        EXPECT_NE(text.find(fmt::format("{:24}: 20", "num_parkpos"), read), std::string::npos) << text;
    }
    // The panel counts both park files of my_thirdparty.
    std::string panel;
    EXPECT_TRUE(test::gf_waitUntil([&] { return (panel = panelTexts()).find("# thirdp: 2") != std::string::npos; },
                                   kHookTimeout))
        << panel;

    // The arrival lands, taxis and parks on the stand it stopped in front of.
    const std::string arrived = fmt::format(": {:8} arrived at stand", kArrivalCallsign);
    ASSERT_TRUE(test::waitForLogWith(dir, arrived, kArrivalTimeout)) << log();
    const std::string arrivedLine = test::logLinesWith(dir, arrived).front();
    EXPECT_NE(arrivedLine.find(fmt::format("{:8}{}", kArrivalStand, arrived)), std::string::npos) << arrivedLine;
    const auto arrival = waitForCreated({kArrivalCallsign}, 1s);
    ASSERT_EQ(arrival.size(), 1u);
    LatLon last{};
    for (const auto& e : simEvents("moved"))
        if (test::simObjectOf(e) == arrival.begin()->second)
            last = {e.value("latitude", 0.0), e.value("longitude", 0.0)};
    EXPECT_LE(lf_metres(last, stands.at(kArrivalStand).at()), kArrivalOnStandM);

    ASSERT_NO_FATAL_FAILURE(closeProgram());
    EXPECT_EQ(test::readFile(dir / "airports" / "my_thirdparty" / "EGLL.xml"), kUsersFile);
}

}  // namespace
}  // namespace vorn
