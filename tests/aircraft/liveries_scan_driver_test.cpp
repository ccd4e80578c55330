#include <gtest/gtest.h>

#include <algorithm>

#include "aircraft/liveries_scan.h"
#include "core/panel/status_line.h"
#include "core/paths.h"
#include "core/run_flags.h"
#include "core/settings.h"
#include "core/user_error.h"
#include "support/files.h"
#include "support/settings_file.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;

class LiveriesScanDriverTest : public test::SettingsFileTest {
protected:
    void SetUp() override {
        SettingsFileTest::SetUp();
        // No add-on lists: a user folder as AppData, no simulator version in sight.
        SIM_INSTALL_PATH.assign("C:\\Prepar3D v5");
    }
    void TearDown() override {
        test::resetSettingsToDefaults();
        SettingsFileTest::TearDown();
    }
    std::string errorOf(const LiveryFoldersScan& scan) {
        try {
            lf_runLiveriesScan(scan);
        } catch (const UserErrorException& e) {
            return e.what();
        }
        return "no error";
    }
};

LiveriesScanOutcome noneFound(const LiveryFolderList&) { return LiveriesScanOutcome::NoneFound; }

TEST_F(LiveriesScanDriverTest, UserErrorsOfAnUnusableFolderList) {
    LIG_AUTOMATIC.value.store(false);
    bool scanned = false;
    EXPECT_EQ(errorOf([&](const LiveryFolderList&) {
                  scanned = true;
                  return LiveriesScanOutcome::Found;
              }),
              "48: Set lfolder parameter(-s) to your liveries first, see Manual 5.1 (or check Liveries automatic)");
    EXPECT_FALSE(scanned);
    lfolder[2].assign("D:\\Liveries");
    EXPECT_EQ(errorOf(noneFound), "53: no liveries found");
    LIG_AUTOMATIC.value.store(true);
    EXPECT_EQ(errorOf(noneFound),
              "43: Automatic scan has not found any liveries, switch off automatic and set lfolder parameter(-s), "
              "Manual 5.1");
    EXPECT_TRUE(SCAN_LIVERIES.value.load());
}

TEST_F(LiveriesScanDriverTest, ScanThatEndsSwitchesItselfOffAndSavesThat) {
    LIG_AUTOMATIC.value.store(false);
    LIG_PRIORITIZE.value.store(true);
    lfolder[0].assign("D:\\Liveries");
    LiveryFolderList seen;
    EXPECT_TRUE(lf_runLiveriesScan([&](const LiveryFolderList& folders) {
        seen = folders;
        EXPECT_EQ(gf_statusLineView().text, "Scanning prioritized  for liveries ...");
        return LiveriesScanOutcome::Found;
    }));
    EXPECT_EQ(seen, LiveryFolderList{"D:\\Liveries"});
    EXPECT_FALSE(SCAN_LIVERIES.value.load());
    const test::Entries entries = test::readEntries(file);
    EXPECT_NE(std::find(entries.begin(), entries.end(), std::pair<std::string, std::string>{"SCAN_LIVERIES", "false"}),
              entries.end());
    const std::string log = readFile("Log.txt");
    for (const char* banner : {"\r\n\n++++++++++++++++++++++++ liveries scan manual starts ++++++++++++++++++++++++++++++++\r\n",
                               "\r\n\n++++++++++++++++++++++++ liveries scan ends ++++++++++++++++++++++++++++++++\n\r\n"})
        EXPECT_NE(log.find(banner), std::string::npos) << banner;
    gf_clearStatusLine();
}

TEST_F(LiveriesScanDriverTest, StoppedScanLeavesTheSwitchOnAndIsNotProcessed) {
    EXPECT_FALSE(lf_runLiveriesScan([](const LiveryFolderList&) { return LiveriesScanOutcome::Stopped; }));
    EXPECT_TRUE(SCAN_LIVERIES.value.load());
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(LiveriesScanDriverTest, PreviousReportsAreRemovedButNotTheScannedLiveries) {
    const test::ScopedCurrentFolder inDir(dir);
    fs::create_directories(errorsFolder);
    fs::create_directories(infoFolder);
    for (const fs::path* report : {&noFltsimSectionReportPath, &inlineRegcodesReportPath, &invalidAirlineCodesReportPath,
                                   &invalidAircraftCodesReportPath, &fixesReportPath, &invalidAircraftCfgFilesReportPath,
                                   &incompleteFltsimSectionsReportPath, &airlineModelConversionsReportPath,
                                   &liveriesScannedPath})
        writeFile(*report, "x\r\n");
    fs::remove(invalidAircraftCodesReportPath);  // a missing one counts as removed
    lf_removeScanReports();
    EXPECT_FALSE(fs::exists(errorsFolder));
    EXPECT_FALSE(fs::exists(noFltsimSectionReportPath));
    EXPECT_TRUE(fs::exists(airlineModelConversionsReportPath));
    EXPECT_EQ(readFile(liveriesScannedPath), "x\r\n");

    // A file of the user's in output\errors keeps the folder: one line.
    fs::create_directories(errorsFolder);
    writeFile(errorsFolder / "mine.txt", "");
    writeFile(fixesReportPath, "");
    markLog();
    lf_removeScanReports();
    EXPECT_FALSE(fs::exists(fixesReportPath));
    EXPECT_TRUE(fs::exists(errorsFolder / "mine.txt"));
    const std::vector<std::string> lines = newLogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("problems with removing previous files: ", 0), 0u) << lines[0];
}

}  // namespace
}  // namespace vorn
