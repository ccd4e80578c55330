// The scan's files killed at any moment of their writing: a generated park
// file and a link file are each either the old or the new file, whole; the
// record of the files written names every file the killed scan wrote, so the
// next scan replaces them and keeps only the user's own; it clears the
// temporary files of a killed write from the link folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <random>
#include <vector>
#include <string>

#include <fmt/format.h>

#include "aircraft/aircraft_database.h"
#include "airports/archive_links.h"
#include "airports/scan_written.h"
#include "core/file_replace.h"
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

TEST_F(ScanFilesCrash, ARecordKilledWhileItIsShortenedStillNamesTheFiles) {
    const fs::path a = myThirdpartyFolder / "KAAA.xml";
    const fs::path b = myThirdpartyFolder / "KBBB.xml";
    std::mt19937 random(20261213);
    for (int k = 0; k < kKills; ++k) {
        SCOPED_TRACE(k);
        const test::CrashKill crash = test::gf_killDuringSteps(
            [&](int i) {
                const fs::path& path = i % 2 == 0 ? a : b;
                const std::string bytes = i % 4 < 2 ? "a" : "bb";
                if (!gf_beginScanWrite(path, bytes)) throw std::runtime_error("not started");
                // The scan writes each file whole (temporary file, then replace).
                gf_writeFileAtomic(path, bytes);
                if (!gf_noteScanWritten(path) || !gf_saveScanWrittenList()) throw std::runtime_error("not saved");
            },
            random);
        ASSERT_TRUE(crash.killed);
        gf_emptyLinkFolders();
        EXPECT_FALSE(fs::exists(a));
        EXPECT_FALSE(fs::exists(b));
        ASSERT_EQ(tempFiles(myThirdpartyFolder), 0u);
    }
}

// A scan killed while it writes its files: the next scan replaces every file
// the killed one wrote, and still keeps the user's own files.
TEST_F(ScanFilesCrash, AKilledScanLeavesNoFileThatLooksLikeTheUsers) {
    test::writeFile(myThirdpartyFolder / "KUSR.xml", "the user's own park file");
    test::writeFile(myThirdpartyFolder / "KUSR.txt", "archive/thirdparty/Mine/KUSR.xml\r\n");
    gf_emptyLinkFolders();
    std::mt19937 random(20261214);
    for (int k = 0; k < kKills; ++k) {
        SCOPED_TRACE(k);
        const test::CrashKill crash = test::gf_killDuringSteps(
            [&](int i) {
                ApfData airport = airportOf(1 + i % 7);
                airport.code = fmt::format("KG{:02}", i % 40);
                if (!lf_generateApf(airport, 1)) throw std::runtime_error("not generated");
                ApfData linked = airportOf(1);
                linked.code = "KCRS";
                int32_t archived = 0;
                if (!lf_linkArchivedApf(linked, archived, "C:\\FlyTampa\\a.bgl")) throw std::runtime_error("not linked");
            },
            random, 4);
        ASSERT_TRUE(crash.killed);
        gf_emptyLinkFolders();
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(myThirdpartyFolder))
            left.push_back(gf_pathToUtf8(entry.path().filename()));
        std::sort(left.begin(), left.end());
        ASSERT_EQ(left, (std::vector<std::string>{"KUSR.txt", "KUSR.xml"}));
        EXPECT_TRUE(gf_isUsersCode(myThirdpartyFolder, "KUSR"));
        ApfData again = airportOf(3);
        again.code = "KG00";
        ASSERT_TRUE(lf_generateApf(again, 1)) << "the next scan writes the killed one's airport anew";
        ApfData users = airportOf(3);
        users.code = "KUSR";
        EXPECT_FALSE(lf_generateApf(users, 1));
        EXPECT_EQ(test::readFile(myThirdpartyFolder / "KUSR.xml"), "the user's own park file");
        gf_emptyLinkFolders();
    }
}

TEST_F(ScanFilesCrash, AStartedWriteTakesOnlyTheContentItWasAboutToWrite) {
    const fs::path path = myThirdpartyFolder / "KAAA.xml";
    ASSERT_TRUE(gf_beginScanWrite(path, "what the scan was about to write"));
    // Killed before the write; the user then puts a file of their own there.
    test::writeFile(path, "the user's own file");
    gf_emptyLinkFolders();
    EXPECT_EQ(test::readFile(path), "the user's own file");
    EXPECT_TRUE(gf_isUsersCode(myThirdpartyFolder, "KAAA"));
}

TEST_F(ScanFilesCrash, ARecordThatCannotBeWrittenStopsTheWriteAndIsAFailure) {
    ASSERT_FALSE(gf_scanRecordFailed());
    fs::remove(scanWrittenPath);
    fs::create_directories(scanWrittenPath / "in the way");
    ApfData airport = airportOf(2);
    EXPECT_FALSE(lf_generateApf(airport, 1));
    EXPECT_FALSE(fs::exists(myThirdpartyFolder / "KCRS.xml")) << "no file is written that the record does not name";
    EXPECT_TRUE(gf_scanRecordFailed());
    fs::remove_all(scanWrittenPath);
}

}  // namespace
}  // namespace vorn
