// The user aircraft on the ground at an airport without a park file: the
// server is asked once per run, not at every check. While the main loop's
// asker runs, a check never waits for the server: it decides when the answer
// is there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "airports/airports_list.h"
#include "airports/park_airports.h"
#include "airports/park_file_sources.h"
#include "airports/server_answers.h"
#include "core/download.h"
#include "core/paths.h"
#include "core/panel/panel_requests.h"
#include "core/panel/panel_state.h"
#include "core/panel/status_line.h"
#include "simlink/sim_state.h"
#include "support/files.h"
#include "support/https_server.h"
#include "support/park_files.h"
#include "support/program_folder.h"
#include "support/sim_link_fixture.h"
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

    static void userOnGroundAt(const LatLon& position) {
        userAircraft.latitude = position.lat;
        userAircraft.longitude = position.lon;
        userOnGround.store(true);
        userDataValid.store(true);
    }

    inline static CurlGlobal* curl = nullptr;
    test::HttpsServer server;
    fs::path serverFolder;
};

TEST_F(ParkAirportGround, AnAirportWithoutAParkFileCostsOneServerRequestPerRun) {
    userOnGroundAt(LatLon{52.3086, 4.7639});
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

TEST_F(ParkAirportGround, WhileTheServerIsAskedTheCheckWaitsAndTakesTheAnswerAtALaterCheck) {
    const LatLon eham{52.3086, 4.7639};
    const std::string parkFile = test::apfText(test::apfHeader(), test::apfStandRow(eham, 3));
    const struct {
        const char* what;
        fs::path file;         // below the server's simulator folder
        const char* linkFile;  // the first line of my_thirdparty\EHAM.txt, or none
    } cases[] = {
        {"the stock file", fs::path("archive") / "stock" / "EHAM.xml", nullptr},
        {"the file a link file names", fs::path("archive") / "thirdparty" / "Pub" / "EHAM.xml",
         "archive/thirdparty/Pub/EHAM.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories((serverFolder / c.file).parent_path());
        test::writeFile(serverFolder / c.file, parkFile);
        if (c.linkFile) test::writeFile(myThirdpartyFolder / "EHAM.txt", c.linkFile);
        userOnGroundAt(eham);
        const ServerAsker asker;
        gf_handleParkAirports(true);
        EXPECT_EQ(gf_parkAirportSet(), c.linkFile != nullptr) << "the server's answer is not there yet";
        // Once set, the airport stays set until its file is read.
        bool unset = false;
        ASSERT_TRUE(test::gf_waitUntil([&] {
            const bool wasSet = gf_parkAirportSet();
            gf_handleParkAirports(false);
            unset = unset || (wasSet && !gf_parkAirportSet());
            return parkAirportLoaded.load();
        }));
        EXPECT_FALSE(unset);
        EXPECT_EQ(gf_currentParkAirport().value_or(CurrentParkAirport{}).code, "EHAM");
        EXPECT_EQ(mainWindow.standsCount.load(), 3);
        EXPECT_EQ(logCount("User aircraft on the ground at EHAM, no airport file found"), 0);
        EXPECT_EQ(logCount("User aircraft on the ground at EHAM"), 1);

        gf_removeParkedAircraft();
        gf_resetParkAirportDriver();
        gf_forgetServerAnswers();
        fs::remove(myThirdpartyFolder / "EHAM.txt");
        markLog();
    }
}

// The run's first check waits for the server's answer; the main loop's
// ticks run it again as soon as the answer is there (no 16 s check needed),
// and its announcement is made then, once.
TEST_F(ParkAirportGround, TheCheckThatWaitedRunsAgainAtTheTickAfterTheAnswerCame) {
    const LatLon eham{52.3086, 4.7639};
    test::writeFile(serverFolder / "archive" / "stock" / "EHAM.xml",
                    test::apfText(test::apfHeader(), test::apfStandRow(eham, 3)));
    userOnGroundAt(eham);
    const ServerAsker asker;
    gf_handleParkAirports(true);
    EXPECT_FALSE(gf_parkAirportSet()) << "the server's answer is not there yet";
    EXPECT_NE(gf_statusLineView().text, "Calculating static parked aircraft ...");
    ASSERT_TRUE(test::gf_waitUntil([&] {
        gf_handleParkAirportAnswers();
        return gf_parkAirportSet();
    }));
    EXPECT_EQ(gf_currentParkAirport().value_or(CurrentParkAirport{}).code, "EHAM");
    EXPECT_EQ(gf_statusLineView().text, "Calculating static parked aircraft ...");
    EXPECT_EQ(logCount("User aircraft on the ground at EHAM"), 1);
    // Nothing more is due until a check waits again.
    const long closest = logCount("is closest");
    for (int i = 0; i < kChecks; ++i) gf_handleParkAirportAnswers();
    EXPECT_EQ(logCount("is closest"), closest);
    EXPECT_EQ(logCount("User aircraft on the ground at EHAM"), 1);
}

}  // namespace
}  // namespace vorn
