// my_park_airports.txt that is there but cannot be read is the user's list:
// it is never replaced by the one line of a save, and the failure shows on
// the status line. Only an absent file is created.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "airports/airports_list.h"
#include "airports/park_airports.h"
#include "airports/reserved_stand.h"
#include "core/panel/status_line.h"
#include "core/paths.h"
#include "support/files.h"
#include "support/program_folder.h"
#include "support/unprivileged_posix.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

constexpr LatLon kEham{52.308601, 4.763890};
const std::string kUsersList = "EGLL\r\nLFPG,12\r\n";

class MyParkAirportsUnreadable : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        gf_forgetAirports();
        ASSERT_TRUE(gf_readAirports(airportsListFile));
        fs::create_directories(myThirdpartyFolder);
        gf_clearParkAirports();
        gf_resetStatusLine();
    }
    void TearDown() override {
        gf_clearParkAirports();
        gf_forgetAirports();
        ProgramFolderTest::TearDown();
    }
};

TEST_F(MyParkAirportsUnreadable, AFileThatCannotBeOpenedIsNeverReplaced) {
    test::writeFile(myParkAirportsPath, kUsersList);
    ASSERT_EQ(chmod(myParkAirportsPath.c_str(), 0), 0);
    // The folder stays writable, so a save could replace the file.
    ASSERT_EQ(chmod(myParkAirportsPath.parent_path().c_str(), 0777), 0);
    bool read = true;
    {
        const test::ScopedUnprivileged unprivileged;
        ASSERT_TRUE(unprivileged.active());
        read = lf_readMyParkAirports();
        gf_putParkAirportFirst("EHAM", kEham);  // a new entry is saved at once
    }
    chmod(myParkAirportsPath.c_str(), 0644);
    chmod(myParkAirportsPath.parent_path().c_str(), 0755);
    EXPECT_FALSE(read);
    EXPECT_EQ(test::readFile(myParkAirportsPath), kUsersList);
    const std::string status = gf_statusLineView().text;
    EXPECT_NE(status.find(gf_pathToUtf8(myParkAirportsPath) + " could not be opened"), std::string::npos) << status;
    EXPECT_EQ(logCount("my_park_airports.txt created with EHAM"), 0);
}

TEST_F(MyParkAirportsUnreadable, OnlyAnAbsentFileIsCreated) {
    fs::remove(myParkAirportsPath);
    gf_putParkAirportFirst("EHAM", kEham);
    EXPECT_EQ(test::readFile(myParkAirportsPath), "EHAM\r\n");
}

}  // namespace
}  // namespace vorn
