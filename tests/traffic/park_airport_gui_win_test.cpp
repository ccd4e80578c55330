// The park airport of the running program between both stand-ins: the user
// aircraft standing on a stand loads its airport and keeps the stand in
// my_park_airports.txt; flying in, the airport comes in sight, and flying on,
// it goes out of sight and what it set is cleared.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "core/settings.h"
#include "support/files.h"
#include "support/live_traffic_program_win.h"
#include "support/park_files.h"
#include "support/sim_link_fixture.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;

constexpr auto kStartTimeout = 90s;
constexpr auto kStepTimeout = 40s;
// One park-airport check every 16 s, and the first one after the first traffic.
constexpr auto kCheckTimeout = 60s;

// LSZH of the test airports list.
constexpr double kLat = 47.458056, kLon = 8.548056, kElevationFt = 1417;
constexpr int kStands = 24;
constexpr double kDegPerNm = 1.0 / 60.0;
constexpr double kHeightFt = 3000;

// 24 stands north of the airport, rated well enough that soft learning stops
// there (so the unload saves the learned file).
std::string lf_parkFile() {
    return test::apfText(test::apfHeader("Test Scenery") + test::apfParameter("Qf_real", "50"),
                         test::apfStandRow(LatLon{kLat, kLon}, kStands));
}

test::LiveTrafficSetup lf_setup(const std::string& user) {
    test::LiveTrafficSetup setup = test::endToEndTraffic();
    setup.simOptions = "--user " + user;
    setup.files = {{"airports/my_thirdparty/LSZH.xml", lf_parkFile()}};
    setup.settings = {{"LEARN_SOFT", "true"}};
    return setup;
}

class ParkAirportGuiTest : public test::LiveTrafficProgramTest {
protected:
    // The panel's park airport as the hooked program logs it.
    std::string panelParkAirport() {
        const size_t before = test::logLinesWith(dir, "Test: park airport ").size();
        PostMessageW(window, test::kMsgTestLogParkAirport, 0, 0);
        if (!test::gf_waitUntil([&] { return test::logLinesWith(dir, "Test: park airport ").size() > before; }, 10s))
            return "none";
        return test::logLinesWith(dir, "Test: park airport ").back();
    }
    bool controlEnabled(const OptionControl& control) const {
        const HWND child = GetDlgItem(window, control.controlId);
        return child != nullptr && IsWindowEnabled(child);
    }
    // Moves the user aircraft north of the airport and waits until the program has told RealTraffic so.
    void flyTo(double nmNorth) {
        const double lat = kLat + nmNorth * kDegPerNm;
        ASSERT_EQ(sim->control(fmt::format("move {:.6f} {:.6f} {} {}", lat, kLon, kElevationFt + kHeightFt, kHeightFt)),
                  "ok");
        ASSERT_TRUE(test::gf_waitUntil([&] { return toldLatitude(lat); }, kStepTimeout)) << log();
    }
    // A position line to RealTraffic holds the latitude (its sixth field, radians).
    bool toldLatitude(double latDeg) const {
        constexpr double kRadPerDeg = 3.14159265358979323846 / 180.0;
        constexpr double kToleranceRad = 1e-5;
        for (const nlohmann::json& e : realTraffic->journal("Qs121=")) {
            const std::string text = e.value("text", "");
            size_t at = 0;
            for (int field = 0; field < 5 && at != std::string::npos; ++field) at = text.find(';', at + 1);
            if (at == std::string::npos) continue;
            if (std::abs(std::strtod(text.c_str() + at + 1, nullptr) - latDeg * kRadPerDeg) < kToleranceRad)
                return true;
        }
        return false;
    }
};

TEST_F(ParkAirportGuiTest, TheUserOnAStandLoadsItsAirportAndKeepsTheStand) {
    ASSERT_NO_FATAL_FAILURE(start(lf_setup(fmt::format("{:.6f},{:.6f},{}", kLat + 2 * test::kApfRowSpacingDeg, kLon, kElevationFt))));
    ASSERT_TRUE(test::waitForLogWith(dir, "User aircraft on the ground at LSZH", kStartTimeout)) << log();
    ASSERT_TRUE(test::waitForLogWith(dir, "Airport file read from", kStepTimeout)) << log();
    std::string panel;
    EXPECT_TRUE(test::gf_waitUntil(
        [&] {
            panel = panelParkAirport();
            return panel.find("LSZH stands 24 max park ") != std::string::npos &&
                   panel.find("max park 0 ") == std::string::npos;
        },
        kStepTimeout))
        << panel;
    const auto file = dir / "airports" / "my_park_airports.txt";
    ASSERT_TRUE(test::gf_waitUntil([&] { return std::filesystem::exists(file); }, kStepTimeout)) << log();
    EXPECT_EQ(test::readFile(file), "LSZH,S2\r\n");
    ASSERT_NO_FATAL_FAILURE(closeProgram());
}

TEST_F(ParkAirportGuiTest, FlyingInAndOutLoadsAndUnloadsTheAirport) {
    ASSERT_NO_FATAL_FAILURE(start(lf_setup(fmt::format("{:.6f},{:.6f},{},{}", kLat + 10 * kDegPerNm, kLon,
                                                       kElevationFt + kHeightFt, kHeightFt))));
    ASSERT_TRUE(test::waitForLogWith(dir, "LSZH in sight at 10.0 nm", kStartTimeout)) << log();
    ASSERT_TRUE(test::waitForLogWith(dir, "Airport file read from", kStepTimeout)) << log();
    ASSERT_TRUE(test::waitForLogWith(dir, "no parking positions found", kCheckTimeout)) << log();
    EXPECT_TRUE(test::gf_waitUntil([&] { return controlEnabled(rereadButton) && controlEnabled(MAX_PARK_SEL); },
                                kCheckTimeout))
        << log();
    EXPECT_NE(panelParkAirport().find("LSZH stands 24"), std::string::npos);

    for (double nm : {18.0, 26.0, 30.0}) ASSERT_NO_FATAL_FAILURE(flyTo(nm));
    ASSERT_TRUE(test::waitForLogWith(dir, "LSZH (ZRH) is out of sight (30.0 nm), parked aircraft will be removed",
                                     kCheckTimeout))
        << log();
    EXPECT_TRUE(test::waitForLogWith(dir, "saved with 0 updates and one or more parameter changes", kStepTimeout))
        << log();
    // No park airport: no code, no stands and no park-file texts.
    std::string panel;
    EXPECT_TRUE(test::gf_waitUntil(
        [&] {
            panel = panelParkAirport();
            return panel.rfind("Test: park airport  stands 0 ", 0) == 0 && panel.ends_with(" texts |");
        },
        kStepTimeout))
        << panel << "\n" << log();
    EXPECT_TRUE(test::logLinesWith(dir, "Teleport").empty());
    ASSERT_NO_FATAL_FAILURE(closeProgram());
}

}  // namespace
}  // namespace vorn
