// The user aircraft on the ground at an airport without a park file: the
// server is asked once per run, not at every check.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "airports/airports_list.h"
#include "airports/park_airports.h"
#include "airports/park_file_sources.h"
#include "core/download.h"
#include "core/paths.h"
#include "simlink/sim_state.h"
#include "support/files.h"
#include "support/https_server.h"
#include "support/park_files.h"
#include "support/program_folder.h"
#include "traffic/park_airport_driver.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

constexpr int kChecks = 40;

class ParkAirportGround : public test::ProgramFolderTest {
protected:
    static void SetUpTestSuite() { curl = new CurlGlobal; }
    static void TearDownTestSuite() {
        delete curl;
        curl = nullptr;
    }
    void SetUp() override {
        ProgramFolderTest::SetUp();
        server = test::httpsServer();
        serverFolder = test::serveTestSimFolder(server);
        gf_forgetServerAnswers();
        gf_forgetAirports();
        ASSERT_TRUE(gf_readAirports(airportsListFile));
        fs::create_directories(myThirdpartyFolder);
        fs::create_directories(myOrbxFolder);
        gf_resetParkAirportDriver();
    }
    void TearDown() override {
        if (gf_parkAirportSet()) gf_removeParkedAircraft();
        gf_forgetServerAnswers();
        gf_forgetAirports();
        gf_clearStaticParkingBusy();
        userAircraft = {};
        userOnGround.store(false);
        userDataValid.store(false);
        ProgramFolderTest::TearDown();
    }

    inline static CurlGlobal* curl = nullptr;
    test::HttpsServer server;
    fs::path serverFolder;
};

TEST_F(ParkAirportGround, AnAirportWithoutAParkFileCostsOneServerRequestPerRun) {
    userAircraft.latitude = 52.3086;
    userAircraft.longitude = 4.7639;
    userOnGround.store(true);
    userDataValid.store(true);
    const std::string message = "User aircraft on the ground at EHAM, no airport file found";
    gf_handleParkAirports(true);
    EXPECT_EQ(logCount(message), 1);
    // Had the server been asked again, this file would load the airport.
    test::writeFile(serverFolder / "archive" / "stock" / "EHAM.xml", test::apfText(test::apfHeader(), ""));
    for (int i = 1; i < kChecks; ++i) gf_handleParkAirports(false);
    EXPECT_EQ(logCount(message), kChecks);
    EXPECT_FALSE(gf_parkAirportSet());

    gf_forgetServerAnswers();  // the next run asks again
    gf_handleParkAirports(false);
    EXPECT_EQ(gf_currentParkAirport().value_or(CurrentParkAirport{}).code, "EHAM");
}

}  // namespace
}  // namespace vorn
