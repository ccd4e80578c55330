// A whole liveries scan over real aircraft.cfg files that nobody on the team
// wrote: each is the only aircraft.cfg of a livery folder of its own (with the
// folders and .air files its sections name), the folders are lfolder0 to
// lfolder3. LiveriesScanned.xml, the report files and the scan's log lines
// are compared with golden files worked out by hand
// (tests/aircraft/data/scan_golden), byte for byte once the test's folder is
// written {ROOT}, '/' stands for every path separator and the meta block's
// date and version are masked; the files' lines end in CR LF.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "aircraft/cfg_scan_fixture.h"
#include "aircraft/liveries_scan.h"
#include "aircraft/scanned_liveries.h"
#include "core/settings.h"
#include "core/task_limit.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
class LiveriesScanGoldenTest : public test::CfgScanTest {
protected:
    void TearDown() override {
        test::resetSettingsToDefaults();
        CfgScanTest::TearDown();
    }

    // The text with the test's folder as {ROOT} and '/' for '\'.
    std::string masked(std::string text) const {
        const std::string root = gf_pathToUtf8(programDir);
        for (size_t at = text.find(root); at != std::string::npos; at = text.find(root, at))
            text.replace(at, root.size(), "{ROOT}");
        for (char& c : text)
            if (c == '\\') c = '/';
        text = std::regex_replace(text, std::regex(R"(name="date" value="[^"]*")"), R"(name="date" value="{DATE}")");
        return std::regex_replace(text, std::regex(R"(name="version" value="[^"]*")"),
                                  R"(name="version" value="{VERSION}")");
    }
    // A golden file's text with these line ends.
    static std::string golden(const std::string& name, std::string_view lineEnd = "\r\n") {
        std::string text;
        for (const std::string& line :
             test::splitLines(test::readFile(test::sourcePath("tests/aircraft/data/scan_golden/" + name))))
            text += line + std::string(lineEnd);
        return text;
    }
};

TEST_F(LiveriesScanGoldenTest, RealFilesGiveTheGoldenResultReportsAndLog) {
    const fs::path shared = test::sharedPath("fixtures/aircraft-cfg");
    if (!fs::is_directory(shared)) {
        if (std::getenv("CI")) FAIL() << "the shared aircraft.cfg files are missing: " << shared;
        GTEST_SKIP() << "the shared aircraft.cfg files are missing: " << shared;
    }
    // One livery folder per file, in the order of the list: the fixes arrive in this order.
    for (size_t i = 0; i < test::cfgFixtures().size(); ++i) {
        const test::CfgFixture& fixture = test::cfgFixtures()[i];
        const fs::path folder = programDir / "liveries" / fs::path(fixture.file).stem();
        test::layCfgFixture(shared, fixture, folder);
        lfolder[i].assign(gf_pathToUtf8(folder));
    }
    // The program's start-up makes these.
    fs::create_directories(programDir / "output" / "info");
    LIG_AUTOMATIC.value.store(false);
    SCAN_LIVERIES.value.store(true);
    gf_resetTaskLimit();
    markLog();

    ASSERT_TRUE(lf_runLiveriesScan(lf_scanLiveryFolders));
    EXPECT_EQ(runningTasks.load(), 0);
    EXPECT_FALSE(SCAN_LIVERIES.value.load());

    // The XML file's lines end in LF; the reports' in CR LF.
    EXPECT_EQ(masked(test::readFile(liveriesScannedPath)), golden("LiveriesScanned.xml", "\n"));
    const std::vector<std::pair<fs::path, std::string>> written{
        {invalidAircraftCodesReportPath, "InvalidAircraftCodes.txt"},
        {fixesReportPath, "Fixes.txt"},
        {incompleteFltsimSectionsReportPath, "IncompleFltsimSections.txt"},
        {airlineModelConversionsReportPath, "AirlineModelConversions.txt"},
    };
    for (const auto& [path, name] : written) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(path));
        EXPECT_EQ(masked(test::readFile(path)), golden(name));
    }
    for (const fs::path* absent :
         {&invalidAirlineCodesReportPath, &invalidAircraftCfgFilesReportPath, &noFltsimSectionReportPath})
        EXPECT_FALSE(fs::exists(*absent)) << gf_pathToUtf8(*absent);

    std::string log;
    for (const std::string& line : newLogLines()) log += masked(line) + "\r\n";
    EXPECT_EQ(log, golden("Log.txt"));

    // The reader takes the written file back, record for record.
    gf_readScannedLiveries();
    EXPECT_EQ(test::recordTexts(scannedLiveries),
              test::splitLines(test::readFile(test::sourcePath("tests/aircraft/data/scan_golden/records.txt"))));
    scannedLiveries.clear();
}

}  // namespace
}  // namespace vorn
