// The record of the files the add-on airport scan writes into the link
// folders: the next scan removes what the scan wrote there and keeps every
// file of the user's.
#include "airports/scan_written.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "core/file_replace.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/process_id.h"
#include "support/files.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

class ScanWritten : public testing::Test {
protected:
    void SetUp() override {
        current.emplace(test::freshDir());
        gf_openLog();
        fs::create_directories(myThirdpartyFolder);
        gf_emptyLinkFolders();
    }
    void TearDown() override { current.reset(); }

    std::optional<test::ScopedCurrentFolder> current;
};

// A write of the scan as the link and generation steps make it.
void lf_scanWrite(const fs::path& path, const std::string& bytes) {
    const ScanWriteGuard guard(path);
    ASSERT_TRUE(gf_beginScanWrite(path, bytes));
    gf_writeFileAtomic(path, bytes);
    ASSERT_TRUE(gf_noteScanWritten(path));
}

// A scan killed while it wrote left its temporary files; the next run (which
// may have the same process id) removes them, leaves a write of its own to
// it, and keeps the user's files of like names: also those named like a
// temporary file of a name the scan never writes (nor does the user's file
// reserve the code it begins with), also without a record.
TEST_F(ScanWritten, TheTemporaryFilesOfAnEarlierRunGoAndTheUsersFilesStay) {
    const unsigned long pid = gf_processId();
    const fs::path running = gf_tempPathBeside(myThirdpartyFolder / "KSTJ.xml");
    const struct {
        std::string name;
        bool stays;
        bool users;
    } cases[] = {
        {fmt::format("KMYV.xml.{}-1418.tmp", pid), false, false},
        {fmt::format("KSTJ.xml.{}-0123456789abcdef-1419.tmp", pid), false, false},
        {"KSTJ.txt.32-7.tmp", false, false},
        {gf_pathToUtf8(running.filename()), true, false},
        {"KMYV.xml.tmp", true, true},
        {"KMYV.xml.old.tmp", true, true},
        {"KMYV.xml.12-ab.tmp", true, true},
        {"eddf.xml.1-2.tmp", false, false},
        {"KMYV.XML.32-0123456789abcdef-9.tmp", false, false},
        {"EDDF.2019-2020.tmp", true, true},
        {"notes.12-34.tmp", true, true},
        {"Readme.txt.1-2.tmp", true, true},
        {"Readme.txt.32-0123456789abcdef-9.tmp", true, true},
        {"LSZH.xml.bak.2019-2020.tmp", true, true},
        {"EDD.xml.1-2.tmp", true, true},
    };
    for (const auto& c : cases) test::writeFile(myThirdpartyFolder / c.name, "x");
    fs::remove(scanWrittenPath);
    gf_emptyLinkFolders();
    const std::string log = test::readFile("Log.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fs::exists(myThirdpartyFolder / c.name), c.stays);
        const std::string kept =
            gf_pathToUtf8(myThirdpartyFolder / c.name) + " is not a file the airports scan wrote, kept";
        EXPECT_EQ(log.find(kept) != std::string::npos, c.users);
    }
    for (const char* code : {"KMYV", "KSTJ", "EDDF", "LSZH"})
        EXPECT_FALSE(gf_isUsersCode(myThirdpartyFolder, code)) << code;
}

// The record holds each file with the content its write completed with: a
// later write of the same file that failed does not take it off, and a file
// the user put over it is the user's.
TEST_F(ScanWritten, TheRecordHoldsWhatTheWritesCompleted) {
    const fs::path path = myThirdpartyFolder / "KAAA.xml";
    const struct {
        const char* label;
        std::function<void()> scan;
        bool scans;
    } cases[] = {
        {"written once", [&] { lf_scanWrite(path, "the scan's"); }, true},
        {"a later write of it failed",
         [&] {
             lf_scanWrite(path, "the first");
             const ScanWriteGuard guard(path);
             ASSERT_TRUE(gf_beginScanWrite(path, "the second, never written"));
         },
         true},
        {"the bytes of an earlier start that never completed, there after a later write",
         [&] {
             {
                 const ScanWriteGuard guard(path);
                 ASSERT_TRUE(gf_beginScanWrite(path, "the first, reported failed"));
             }
             lf_scanWrite(path, "the second");
             test::writeFile(path, "the first, reported failed");
         },
         true},
        {"the user's file put over it",
         [&] {
             lf_scanWrite(path, "the scan's");
             test::writeFile(path, "the user's");
         },
         false},
        {"the user's file put there before the write was noted",
         [&] {
             const ScanWriteGuard guard(path);
             ASSERT_TRUE(gf_beginScanWrite(path, "the scan's"));
             gf_writeFileAtomic(path, "the scan's");
             test::writeFile(path, "the user's");
             ASSERT_TRUE(gf_noteScanWritten(path));
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        c.scan();
        ASSERT_TRUE(gf_saveScanWrittenList());
        const std::string content = test::readFile(path);
        gf_emptyLinkFolders();
        EXPECT_EQ(fs::exists(path), !c.scans);
        EXPECT_EQ(gf_isUsersCode(myThirdpartyFolder, "KAAA"), !c.scans);
        if (!c.scans && fs::exists(path)) EXPECT_EQ(test::readFile(path), content);
        fs::remove(path);
        gf_emptyLinkFolders();
    }
}

}  // namespace
}  // namespace vorn
