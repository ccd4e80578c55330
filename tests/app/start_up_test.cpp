#include "app/start_up.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "airports/airports_list.h"
#include "core/panel/panel_state.h"
#include "core/panel/status_line.h"
#include "core/paths.h"
#include "core/run_control/exit_reason.h"
#include "core/run_control/run_state.h"
#include "core/settings.h"
#include "support/files.h"
#include "support/program_folder.h"
#include "support/settings_file.h"
#include "traffic/realtraffic_detection.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::readEntries;
using test::valueOf;

const SimInstallation kNoSimulator{false, false, {}};

using StartUpTest = test::ProgramFolderTest;

TEST_F(StartUpTest, ProgramFolderNeedsDocs) {
    EXPECT_NO_THROW(lf_checkProgramFolder());
    fs::remove(programDir / "docs");
    test::writeFile(programDir / "docs", "a file, not a folder");
    try {
        lf_checkProgramFolder();
        FAIL() << "no error";
    } catch (const UserErrorException& e) {
        EXPECT_STREQ(e.what(), "41: Corvane_P3D must be run from the Corvane_P3D folder!");
    }
}

TEST_F(StartUpTest, FormatsWithTheProductNameTwice) {
    EXPECT_EQ(lf_formatWithProductName("{} and {}"), "Corvane_P3D and Corvane_P3D");
    EXPECT_THROW(lf_formatWithProductName("{} {} {}"), fmt::format_error);
}

TEST_F(StartUpTest, PreparesTheDataFoldersAndDropsOldRegcodeBackups) {
    fs::create_directories("input");
    for (const char* name : {"AIG-regcodes0.xml", "AIG-regcodes00.xml", "AIG-regcodes.xml"})
        test::writeFile(fs::path("input") / name, "<x/>");
    lf_prepareDataFolders();
    for (const char* folder : {"output", "output/info", "output/errors", "airports", "airports/learned",
                               "airports/learned/stock", "airports/learned/simaddon", "airports/learned/thirdparty",
                               "airports/my_ORBX", "airports/my_thirdparty", "input/my_regcodes"})
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
    EXPECT_FALSE(fs::exists("input/AIG-regcodes0.xml"));
    EXPECT_FALSE(fs::exists("input/AIG-regcodes00.xml"));
    EXPECT_TRUE(fs::exists("input/AIG-regcodes.xml"));
    EXPECT_NO_THROW(lf_prepareDataFolders());  // a second run finds them
}

TEST_F(StartUpTest, EnablesTheControlsForTheStartOfARun) {
    AUTO_RANGE.value = true;
    MAX_FIT.value = 47;
    parking_percentage.value = 80;
    lf_enableControls();
    for (const OptionControl* on : std::initializer_list<const OptionControl*>{
             &LOG, &ALWAYS_ON_TOP, &SCAN_LIVERIES, &SCAN_AIRPORTS, &AUTO_RANGE, &INITIAL_LOAD_ONLY, &BLOCK_CALLSIGN,
             &MATCHING_DEPTH, &MAX_PARK_SEL, &MAX_LIVE_SEL, &AIRP_RANGE, &AIRP_HEIGHT, &AR_ABOVE_HEIGHT})
        EXPECT_TRUE(enabled(*on)) << on->controlId;
    for (const OptionControl* off : std::initializer_list<const OptionControl*>{
             &RANGE, &unblockButton, &LEARN_SOFT, &DESTINATION, &rereadButton, &flushStaticButton,
             &parking_percentage, &MAX_FIT_FL})
        EXPECT_FALSE(enabled(*off)) << off->controlId;
    EXPECT_EQ(parking_percentage.value.load(), 30);
    EXPECT_FLOAT_EQ(MAX_FIT_FL.floatValue(), 24.0f);
    EXPECT_GE(refreshCount(RANGE), 1);  // filled

    AUTO_RANGE.value = false;
    BLOCK_CALLSIGN.assign("KLM123");
    MAX_FIT.value = 6;
    lf_enableControls();
    EXPECT_TRUE(enabled(RANGE));
    EXPECT_FALSE(enabled(AR_ABOVE_HEIGHT));
    EXPECT_TRUE(enabled(unblockButton));
    EXPECT_FLOAT_EQ(MAX_FIT_FL.floatValue(), 3.5f);
    EXPECT_FALSE(fs::exists(file));  // nothing of this is saved
}

TEST_F(StartUpTest, ChecksVersionsAndReadsTheDatabaseOnlyOnTheFirstRun) {
    test::writeFile(file, test::parametersFileWith({{"SIM_INSTALL_PATH", "D:/Sims/Prepar3D v5"},
                                                    {"MAX_LIVE_SEL", "75"},
                                                    {"RANGE", "30"}}));
    dbaseLoaded = false;
    gf_forgetAirports();
    lf_startUp(kNoSimulator);
    EXPECT_EQ(logCount("Checking the versions of the data files"), 1);
    EXPECT_EQ(logCount("Reading the aircraft database"), 1);
    const std::string airportsRead = fmt::format("13 airports read from '{}'", gf_pathToUtf8(airportsListPath));
    EXPECT_EQ(logCount(airportsRead), 1);
    EXPECT_EQ(logCount("   2 publishers"), 1);
    EXPECT_EQ(logCount("8 dbase records read"), 1);
    EXPECT_FALSE(fs::exists(dbaseXmlPath));
    EXPECT_EQ(ALL_INSTALL_PATH.value(), "D:/Sims/Prepar3D v5");  // no detection needed
    EXPECT_EQ(liveMaxChoice.load(), 75);
    EXPECT_EQ(manualRange.load(), 30);
    EXPECT_FALSE(realTrafficDetected.load());
    EXPECT_TRUE(logHas("RealTraffic not detected at this PC"));
    EXPECT_EQ(valueOf(readEntries(file), "PROGRAM_INSTALL_PATH"), gf_pathToUtf8(fs::current_path()));
    EXPECT_TRUE(fs::is_directory("airports/my_thirdparty"));

    restartPending = true;  // what a restart leaves
    markLog();
    lf_startUp(kNoSimulator);
    EXPECT_EQ(logCount("Checking the versions of the data files"), 0);
    EXPECT_EQ(logCount("Reading the aircraft database"), 0);
    EXPECT_EQ(logCount(airportsRead), 0);
    EXPECT_TRUE(logHas("RealTraffic not detected at this PC"));
}

TEST_F(StartUpTest, WithoutTheAirportsListTheStartUpEndsWithError88) {
    test::writeFile(file, test::parametersFileWith({{"SIM_INSTALL_PATH", "D:/Sims/Prepar3D v5"}}));
    gf_forgetAirports();
    fs::remove(airportsListPath);
    try {
        lf_startUp(kNoSimulator);
        FAIL() << "no error";
    } catch (const UserErrorException& e) {
        EXPECT_EQ(std::string(e.what()),
                  fmt::format("88: {} not loaded: File was not found", gf_pathToUtf8(airportsListPath)));
    }
    EXPECT_TRUE(gf_airports().empty());
    // The next start-up reads it once it is there.
    test::writeFile(airportsListPath, "<airports><airport code=\"LSZH\" lat=\"47.46\" lon=\"8.55\" alt=\"1417\"/></airports>");
    restartPending = true;
    lf_startUp(kNoSimulator);
    EXPECT_EQ(gf_airports().size(), 1u);
    gf_forgetAirports();
}

TEST_F(StartUpTest, WithoutInstallPathTheSimulatorIsDetected) {
    EXPECT_THROW(lf_startUp(kNoSimulator), InstallPathError);
    const SimInstallation v6{false, true, [](int) { return fs::path("E:/P3D v6"); }};
    lf_startUp(v6);
    EXPECT_EQ(valueOf(readEntries(file), "SIM_INSTALL_PATH"), "E:/P3D v6");
}

TEST_F(StartUpTest, MissingScannedLiveriesSwitchTheScanOn) {
    lf_prepareDataFolders();
    SCAN_LIVERIES.value = false;
    lf_checkScannedLiveries();
    EXPECT_TRUE(SCAN_LIVERIES.value.load());
    EXPECT_EQ(valueOf(readEntries(file), "SCAN_LIVERIES"), "true");
    EXPECT_TRUE(logHas(fmt::format("File {} is gone, rescan liveries", gf_pathToUtf8(liveriesScannedPath))));

    SCAN_LIVERIES.value = false;
    test::writeFile(liveriesScannedPath, "<liveries/>");
    lf_checkScannedLiveries();
    EXPECT_FALSE(SCAN_LIVERIES.value.load());
}

TEST_F(StartUpTest, CountsTheHandmadeParkFiles) {
    fs::create_directories("airports/my_thirdparty");
    for (const char* name : {"EHAM.xml", "EDDF.xml"}) test::writeFile(fs::path("airports/my_thirdparty") / name, "");
    lf_countHandmadeParkFiles();
    EXPECT_EQ(mainWindow.thirdpartyCount.load(), 2);
    EXPECT_EQ(mainWindow.simaddonCount.load(), 0);  // no my_ORBX folder
}

TEST_F(StartUpTest, MissingStockAirportsFolderIsOnlyReported) {
    SIM_INSTALL_PATH.assign(gf_pathToUtf8(programDir));
    lf_checkStockAirportsPath();
    EXPECT_EQ(gf_statusLineView().text,
              fmt::format("Stock airports path does not exist: {}", gf_pathToUtf8(programDir / "Scenery")));
    fs::create_directory(programDir / "Scenery");
    gf_resetStatusLine();
    lf_checkStockAirportsPath();
    EXPECT_EQ(gf_statusLineView().text, "");
}

}  // namespace
}  // namespace vorn
