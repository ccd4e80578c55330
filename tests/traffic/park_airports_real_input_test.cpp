// The park airports with the airports list generated from public data: real
// codes take their positions from it, and one comes in sight as the user flies in.
#include <gtest/gtest.h>

#include <filesystem>

#include <fmt/format.h>

#include "airports/airports_list.h"
#include "airports/park_airports.h"
#include "core/paths.h"
#include "simlink/sim_state.h"
#include "support/files.h"
#include "support/program_folder.h"
#include "traffic/park_airport_driver.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// Runs the park airports against the airports list generated from public data; if
// CORVANE_GENERATED_AIRPORTS is not defined at build time, every test here is skipped.
class ParkAirportsRealInput : public test::ProgramFolderTest {
protected:
    void SetUp() override {
#ifndef CORVANE_GENERATED_AIRPORTS
        GTEST_SKIP() << "the airports list was not generated: run tools/setup, then configure again";
#else
        ProgramFolderTest::SetUp();
        // std::filesystem::copy_file with default options fails when the target already exists, so
        // the folder's own list is removed first.
        fs::remove(airportsListPath);
        fs::copy_file(CORVANE_GENERATED_AIRPORTS, airportsListPath);
        // Airports read earlier are forgotten, so every lookup here sees only the generated list.
        gf_forgetAirports();
        ASSERT_TRUE(gf_readAirports(airportsListFile));
        fs::create_directories(myThirdpartyFolder);
#endif
    }
    void TearDown() override {
#ifdef CORVANE_GENERATED_AIRPORTS
        // Parked aircraft are removed only while a park airport is set; then every shared list,
        // the driver and the user aircraft are reset for the next test.
        if (gf_parkAirportSet()) gf_removeParkedAircraft();
        gf_resetParkAirportDriver();
        gf_clearStaticParkingBusy();
        gf_clearParkAirports();
        gf_forgetAirports();
        userAircraft = {};
        ProgramFolderTest::TearDown();
#endif
    }
};

TEST_F(ParkAirportsRealInput, RealCodesTakeTheirPositionsAndComeInSight) {
    // Only EHAM has a stand after its comma; each of the five entries must take its position
    // exactly from the airports list.
    test::writeFile(myParkAirportsPath, "EHAM,D7\nLSZH\nKJFK\nRJTT\nYSSY\n");
    ASSERT_TRUE(lf_readMyParkAirports());
    const std::vector<ParkAirport> list = gf_parkAirports();
    ASSERT_EQ(list.size(), 5u);
    for (const ParkAirport& p : list) {
        SCOPED_TRACE(p.code);
        const auto airport = gf_findAirport(p.code);
        ASSERT_TRUE(airport);
        EXPECT_EQ(p.latitude, airport->latitude);
        EXPECT_EQ(p.longitude, airport->longitude);
    }
    const AirportRecord lszh = *gf_findAirport("LSZH");
    // 15 nm due north of LSZH, with the distance given in feet.
    const LatLon at = gf_destinationPoint(LatLon{lszh.latitude, lszh.longitude}, 0.0, 15.0 * kFeetPerNauticalMile);
    userAircraft.latitude = at.lat;
    userAircraft.longitude = at.lon;
    userAircraft.altAboveGround = 5000;
    userOnGround.store(false);
    gf_handleParkAirports(false);
    EXPECT_TRUE(logHas("LSZH in sight at 15.0 nm"));
    EXPECT_EQ(gf_firstParkAirport()->code, "LSZH");
}

}  // namespace
}  // namespace vorn
