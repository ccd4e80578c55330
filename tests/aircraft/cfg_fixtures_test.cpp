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

struct Fixture {
    const char* file;
    Strings folders;  // model.* and texture.* folders
    Strings airFiles;
};

const std::vector<Fixture> kFixtures{
    {"dcheva_P3DV5_C172II_Aircraft.cfg",
     {"model", "model.2", "texture.RED", "texture.redsc", "texture.ORANGE", "texture.orangesc", "texture.BLUE",
      "texture.bluesc", "texture.STRIPS"},
     {"SingleEngineProp.air"}},
    {"woajaja_SurAir-EMB-190-WILCO-FSX_Aircraft.cfg", {"model", "texture.SUR-NEW"}, {"emb190.air"}},
    {"woajaja_P3D-PMDG-777-300ER_aircraft.cfg", {"model", "texture.PMDG", "texture.SUR-NEW", "texture.GA"},
     {"B777-300ER.air"}},
    {"dcheva_aircraft-bae146-200_aircraft.cfg", {"model", "texture.DCX", "texture.ALASKA"}, {}},
};

using CfgFixturesTest = test::CfgScanTest;

TEST_F(CfgFixturesTest, RealFilesGiveTheGoldenRecordsAndReports) {
    const fs::path shared = test::sharedPath("fixtures/aircraft-cfg");
    if (!fs::is_directory(shared)) {
        if (std::getenv("CI")) FAIL() << "the shared aircraft.cfg files are missing: " << shared;
        GTEST_SKIP() << "the shared aircraft.cfg files are missing: " << shared;
    }
    for (const Fixture& fixture : kFixtures) {
        SCOPED_TRACE(fixture.file);
        gf_clearScanTaskLists();
        aircraftDir = programDir / "SimObjects" / fs::path(fixture.file).stem();
        cfgPath = aircraftDir / "aircraft.cfg";
        fs::create_directories(aircraftDir);
        fs::copy_file(shared / fixture.file, cfgPath);
        // The shared files are read-only; Windows would not remove the copy.
        fs::permissions(cfgPath, fs::perms::owner_write, fs::perm_options::add);
        for (const std::string& folder : fixture.folders) fs::create_directory(aircraftDir / folder);
        for (const std::string& air : fixture.airFiles) test::writeFile(aircraftDir / air, "air");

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
