// Real aircraft.cfg files that nobody on the team wrote, each parsed as the
// only aircraft.cfg of an aircraft folder that holds what its sections name;
// the records and report lines are compared with golden files worked out by
// hand (tests/aircraft/data/cfg_golden).
#include <gtest/gtest.h>

#include <cstdlib>

#include "aircraft/cfg_scan_fixture.h"
#include "aircraft/fltsim_section.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

using CfgFixturesTest = test::CfgScanTest;

TEST_F(CfgFixturesTest, RealFilesGiveTheGoldenRecordsAndReports) {
    const fs::path shared = test::sharedPath("fixtures/aircraft-cfg");
    if (!fs::is_directory(shared)) {
        if (std::getenv("CI")) FAIL() << "the shared aircraft.cfg files are missing: " << shared;
        GTEST_SKIP() << "the shared aircraft.cfg files are missing: " << shared;
    }
    for (const test::CfgFixture& fixture : test::cfgFixtures()) {
        SCOPED_TRACE(fixture.file);
        gf_clearScanTaskLists();
        aircraftDir = programDir / "SimObjects" / fs::path(fixture.file).stem();
        cfgPath = aircraftDir / "aircraft.cfg";
        test::layCfgFixture(shared, fixture, aircraftDir);

        runningTasks = 1;
        Strings found;
        for (const std::string& record : test::recordTexts(lf_searchLiveriesinFile(1, cfgPath)))
            found.push_back("livery: " + record);
        for (std::string& line : reports()) found.push_back(std::move(line));
        EXPECT_EQ(runningTasks.load(), 0);

        const fs::path golden =
            test::sourcePath("tests/aircraft/data/cfg_golden/" + fs::path(fixture.file).stem().string() + ".txt");
        EXPECT_EQ(found, test::splitLines(test::readFile(golden)));
    }
}

}  // namespace
}  // namespace vorn
