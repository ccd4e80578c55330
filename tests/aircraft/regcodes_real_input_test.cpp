// The registrations of a real aircraft.cfg that nobody on the team wrote: the
// liveries that its sections give, written to LiveriesScanned.xml and built
// into the tables as a start-up does.
#include <gtest/gtest.h>

#include <cstdlib>

#include "aircraft/cfg_scan_fixture.h"
#include "aircraft/fltsim_section.h"
#include "aircraft/liveries.h"
#include "aircraft/regcode_tables.h"
#include "aircraft/scanned_liveries.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

class RegcodesRealInputTest : public test::CfgScanTest {
protected:
    // The livery tables are global, so they are cleared before and after each test to keep titles
    // from leaking between tests.
    void SetUp() override {
        CfgScanTest::SetUp();
        gf_clearLiveryTables();
    }
    void TearDown() override {
        gf_clearLiveryTables();
        scannedLiveries.clear();
        CfgScanTest::TearDown();
    }
};

TEST_F(RegcodesRealInputTest, TheFirstC172LiveryInOrderKeepsEachSharedRegistration) {
    const fs::path shared = test::sharedPath("fixtures/aircraft-cfg");
    const fs::path cfg = shared / "dcheva_P3DV5_C172II_Aircraft.cfg";
    // Missing fixtures fail the test when the CI environment variable is set, and only skip it
    // elsewhere.
    if (!fs::exists(cfg)) {
        if (std::getenv("CI")) FAIL() << "the shared aircraft.cfg files are missing: " << shared;
        GTEST_SKIP() << "the shared aircraft.cfg files are missing: " << shared;
    }
    fs::copy_file(cfg, cfgPath, fs::copy_options::overwrite_existing);
    // Owner write permission is added to the copy, whatever the source file's permissions were.
    fs::permissions(cfgPath, fs::perms::owner_write, fs::perm_options::add);
    // The texture folders and the .air file put the sections' files on disk; the scan is then
    // expected to yield seven liveries.
    for (const char* folder : {"texture.RED", "texture.redsc", "texture.ORANGE", "texture.orangesc", "texture.BLUE",
                               "texture.bluesc", "texture.STRIPS"})
        fs::create_directories(aircraftDir / folder);
    test::writeFile(aircraftDir / "SingleEngineProp.air", "air");
    runningTasks = 1;
    std::vector<LiveryData> liveries = lf_searchLiveriesinFile(1, cfgPath);
    ASSERT_EQ(liveries.size(), 7u);

    fs::create_directories(outputFolder);
    // These are the same steps build runs in the other test: sort, store, write, process.
    gf_sortLiveries(liveries);
    scannedLiveries = std::move(liveries);
    gf_writeScannedLiveries();
    gf_processScannedLiveries();

    // Clash lines follow the sorted titles: BLUE, ORANGE, then plain. Each WGF title loses to the
    // same title without the WGF suffix, which sorts earlier.
    EXPECT_EQ(test::splitLines(test::readFile(inlineRegcodesReportPath)),
              (std::vector<std::string>{
                  "N399CK 'C172N Skyhawk II BLUE WGF' => already in use by 'C172N Skyhawk II BLUE'",
                  "N259DL 'C172N Skyhawk II ORANGE WGF' => already in use by 'C172N Skyhawk II ORANGE'",
                  "N2095K 'C172N Skyhawk II WGF' => already in use by 'C172N Skyhawk II'",
              }));
    // Seven liveries minus three clashes leave four registrations, the count the log line below
    // reports.
    const std::vector<std::pair<std::string, std::string>> kept{{"N2095K", "C172N Skyhawk II"},
                                                                {"N259DL", "C172N Skyhawk II ORANGE"},
                                                                {"N399CK", "C172N Skyhawk II BLUE"},
                                                                {"N265K", "C172 Anniversary"}};
    EXPECT_EQ(regcodeTitles.size(), kept.size());
    for (const auto& [reg, title] : kept) {
        ASSERT_TRUE(regcodeTitles.contains(reg)) << reg;
        EXPECT_EQ(regcodeTitles.at(reg), title) << reg;
    }
    EXPECT_TRUE(logHas("4 registration codes"));
}

}  // namespace
}  // namespace vorn
