// The scan's files killed at any moment of their writing: a generated park
// file, a link file and the list of the files written are each either the
// old or the new file, whole; the next scan clears the temporary files of a
// killed write from the link folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include <fmt/format.h>

#include "aircraft/aircraft_database.h"
#include "airports/archive_links.h"
#include "airports/scan_written.h"
#include "core/log.h"
#include "core/paths.h"
#include "support/crash_kill.h"
#include "support/files.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

constexpr int kKills = 30;

ApfData airportOf(int stands) {
    ApfData airport;
    airport.code = "KCRS";
    airport.airportName = "Crash Field";
    airport.publisher = "unknown";
    airport.bglPath = "C:\\x\\crash.bgl";
    for (int i = 0; i < stands; ++i) {
        ParkStand stand;
        stand.name = fmt::format("G{:03}", i);
        stand.position = {47.0 + 0.001 * i, 8.0};
        stand.radiusNm = 0.01;
        airport.stands.push_back(stand);
    }
    return airport;
}

size_t tempFiles(const fs::path& folder) {
    size_t n = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".tmp") ++n;
    return n;
}

class ScanFilesCrash : public testing::Test {
protected:
    void SetUp() override {
        current.emplace(test::freshDir());
        gf_openLog();
        fs::create_directories(myThirdpartyFolder);
        publisherNames = {{"FlyTampa"}, {"Other Pub"}};
        thirdPartyAirports = {{"FlyTampa", {"KCRS10"}}, {"Other Pub", {"KCRS10"}}};
        gf_emptyLinkFolders();
    }
    void TearDown() override {
        publisherNames.clear();
        thirdPartyAirports.clear();
        current.reset();
    }

    // Kills a child repeating step, then checks that the file is absent or
    // one of the two versions, and that the next emptying leaves no temporary file.
    void killDuring(const std::function<void(int)>& step, const fs::path& file, const std::string& even,
                    const std::string& odd) {
        std::mt19937 random(20261213);
        for (int k = 0; k < kKills; ++k) {
            SCOPED_TRACE(k);
            const test::CrashKill crash = test::gf_killDuringSteps(step, random);
            ASSERT_TRUE(crash.killed);
            if (fs::exists(file)) {
                const std::string text = test::readFile(file);
                ASSERT_TRUE(text == even || text == odd) << text.size();
            }
            gf_emptyLinkFolders();
            ASSERT_EQ(tempFiles(file.parent_path()), 0u);
            // Unlisted, the file would now be the user's.
            fs::remove(file);
            gf_emptyLinkFolders();
        }
    }

    std::optional<test::ScopedCurrentFolder> current;
};

TEST_F(ScanFilesCrash, AGeneratedParkFileIsWhole) {
    const fs::path path = myThirdpartyFolder / "KCRS.xml";
    ApfData small = airportOf(10);
    ApfData large = airportOf(400);
    ASSERT_TRUE(lf_generateApf(small, 1));
    const std::string even = test::readFile(path);
    ASSERT_TRUE(lf_generateApf(large, 1));
    const std::string odd = test::readFile(path);
    fs::remove(path);
    killDuring(
        [&](int i) {
            ApfData airport = i % 2 == 0 ? small : large;
            if (!lf_generateApf(airport, 1)) throw std::runtime_error("not written");
        },
        path, even, odd);
}

TEST_F(ScanFilesCrash, ALinkFileIsWhole) {
    const fs::path path = myThirdpartyFolder / "KCRS.txt";
    killDuring(
        [&](int i) {
            ApfData airport = airportOf(1);
            int32_t archived = 0;
            if (!lf_linkArchivedApf(airport, archived, i % 2 == 0 ? "C:\\FlyTampa\\a.bgl" : "C:\\Other Pub\\a.bgl"))
                throw std::runtime_error("not linked");
        },
        path, "archive/thirdparty/FlyTampa/KCRS.xml\r\n", "archive/thirdparty/Other%20Pub/KCRS.xml\r\n");
}

TEST_F(ScanFilesCrash, TheListOfWrittenFilesIsWhole) {
    const std::string one = lf_scanWrittenLine("my_thirdparty", "KAAA.xml", "a") + "\r\n";
    const std::string two = one + lf_scanWrittenLine("my_thirdparty", "KBBB.xml", "bb") + "\r\n";
    killDuring(
        [&](int i) {
            // The emptying between the kills removes them: they are listed and unchanged.
            test::writeFile(myThirdpartyFolder / "KAAA.xml", "a");
            test::writeFile(myThirdpartyFolder / "KBBB.xml", "bb");
            gf_noteScanWritten(myThirdpartyFolder / "KAAA.xml");
            if (i % 2 == 1)
                gf_noteScanWritten(myThirdpartyFolder / "KBBB.xml");
            else
                gf_forgetScanWritten(myThirdpartyFolder / "KBBB.xml");
            if (!gf_saveScanWrittenList()) throw std::runtime_error("not saved");
        },
        scanWrittenPath, one, two);
}

}  // namespace
}  // namespace vorn
