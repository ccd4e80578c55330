// The user's stand remembered on the SimClient thread while the worker
// re-reads, sorts and saves the park airports: one lock keeps the list and
// my_park_airports.txt whole.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include <fmt/format.h>

#include "airports/airports_list.h"
#include "airports/park_airports.h"
#include "airports/reserved_stand.h"
#include "airports/stand_service.h"
#include "core/paths.h"
#include "simlink/sim_dispatch.h"
#include "simlink/sim_state.h"
#include "support/files.h"
#include "support/program_folder.h"
#include "support/stands.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

constexpr LatLon kEham{52.308601, 4.763890};
constexpr uint32_t kStands = 5;
constexpr int kSimClientRounds = 300;
constexpr int kWorkerRounds = 100;

using RememberUserStand = test::ProgramFolderTest;

TEST_F(RememberUserStand, TheSimClientAndTheWorkerShareTheListAndTheFile) {
    gf_forgetAirports();
    ASSERT_TRUE(gf_readAirports(airportsListFile));
    fs::create_directories(myThirdpartyFolder);
    test::writeFile(myParkAirportsPath, "EHAM\r\nLFPG,12\r\nLSZH\r\n");
    ASSERT_TRUE(lf_readMyParkAirports());
    ASSERT_TRUE(lf_setParkAirport("EHAM"));
    AirportStandService service;
    const std::vector<ParkStand> stands = gf_standRow(kEham, kStands, "S");
    service.setStands(stands);
    userOnGround.store(true);
    userDataValid.store(true);

    std::atomic<bool> done{false};
    std::thread simClient([&] {
        for (int i = 0; i < kSimClientRounds; ++i) {
            const ParkStand& stand = stands[static_cast<size_t>(i) % kStands];
            latestUserData.latitude = stand.position.lat;
            latestUserData.longitude = stand.position.lon;
            latestUserData.groundSpeed = 0.0;
            lf_rememberUserStand();
        }
        done.store(true);
    });
    int rounds = 0;
    while (rounds < kWorkerRounds || !done.load()) {
        EXPECT_TRUE(lf_readMyParkAirports());
        gf_updateParkAirportDistances(kEham, true, false);
        gf_saveMyParkAirport();
        ++rounds;
    }
    simClient.join();

    const std::vector<std::string> lines = test::splitLines(test::readFile(myParkAirportsPath));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("EHAM,S", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "LFPG,12");
    EXPECT_EQ(lines[2], "LSZH");
    ASSERT_TRUE(lf_readMyParkAirports());
    EXPECT_EQ(gf_parkAirports().size(), 3u);

    userOnGround.store(false);
    userDataValid.store(false);
    gf_clearCurrentParkAirport();
    gf_clearParkAirports();
    gf_forgetAirports();
}

}  // namespace
}  // namespace vorn
