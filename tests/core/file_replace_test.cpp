#include "core/file_replace.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <fmt/format.h>

#include "core/paths.h"
#include "core/process_id.h"
#include "support/files.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

TEST(FileReplaceTest, AtomicWriteReplacesAndLeavesNoTemporary) {
    const fs::path dir = test::freshDir();
    const fs::path file = dir / "parameters.xml";
    test::writeFile(file, "old");
    gf_writeFileAtomic(file, "new content");
    EXPECT_EQ(test::readFile(file), "new content");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST(FileReplaceTest, FailedWriteThrowsAndLeavesNothing) {
    const fs::path dir = test::freshDir();
    EXPECT_THROW(gf_writeFileAtomic(dir / "missing-folder" / "x.xml", "data"), fs::filesystem_error);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 0);
}

// A write killed midway leaves its temporary file beside the file; the next
// write of the file removes it (as does gf_removeStaleTempFiles), also when
// the earlier run had the same process id or wrote the name in another
// letter case (one file on Windows). A temporary file of this run and the
// user's files of like names stay.
TEST(FileReplaceTest, AWriteRemovesTheTemporaryFilesOfEarlierRuns) {
    const struct {
        const char* label;
        std::function<void(const fs::path&)> remove;
    } removals[] = {
        {"write",
         [](const fs::path& path) {
             gf_writeFileAtomic(path, "new");
             EXPECT_EQ(test::readFile(path), "new");
         }},
        {"removeStale", [](const fs::path& path) { gf_removeStaleTempFiles(path); }},
    };
    const unsigned long pid = gf_processId();
    for (const auto& removal : removals) {
        SCOPED_TRACE(removal.label);
        const fs::path dir = test::freshDir() / removal.label;
        fs::create_directory(dir);
        const fs::path file = dir / "KMYV.xml";
        const fs::path running = gf_tempPathBeside(file);
        const struct {
            std::string name;
            bool stays;
        } cases[] = {
            {fmt::format("KMYV.xml.{}-1418.tmp", pid), false},
            {fmt::format("KMYV.xml.{}-0123456789abcdef-7.tmp", pid), false},
            {"KMYV.xml.32-00000000deadbeef-0.tmp", false},
            {"KMYV.xml.32-1419.tmp", false},
            {"kmyv.xml.32-1421.tmp", false},
            {"KMYV.XML.32-00000000deadbeef-1.tmp", false},
            {gf_pathToUtf8(running.filename()), true},
            {"KMYV.xml.tmp", true},
            {"KMYV.xml.old.tmp", true},
            {"KMYV.xml.12-ab.tmp", true},
            {"KMYV.xml.12-.tmp", true},
            {"KMYV.xml.12-0123456789ABCDEF-3.tmp", true},
            {"KMYV.xml.12-0123456789abcde-3.tmp", true},
            {"KMYV.xml.old.12-3.tmp", true},
            {"LOWW.xml.12-3.tmp", true},
        };
        for (const auto& c : cases) test::writeFile(dir / c.name, "x");
        fs::create_directory(dir / fmt::format("KMYV.xml.{}-1420.tmp", pid));
        removal.remove(file);
        for (const auto& c : cases) EXPECT_EQ(fs::exists(dir / c.name), c.stays) << c.name;
        EXPECT_TRUE(fs::is_directory(dir / fmt::format("KMYV.xml.{}-1420.tmp", pid)));
        // Beside another file of the folder, at its write.
        removal.remove(dir / "LOWW.xml");
        EXPECT_FALSE(fs::exists(dir / "LOWW.xml.12-3.tmp"));
    }
}

// A folder whose listing did not complete (here: it is not there yet) counts
// as not read: the next write into it lists it again and removes what an
// earlier run left there.
TEST(FileReplaceTest, AFolderWhoseListingFailedIsListedAgain) {
    const fs::path dir = test::freshDir() / "later";
    gf_removeEarlierRunsTempFiles(dir / "KMYV.xml");
    fs::create_directory(dir);
    test::writeFile(dir / "KMYV.xml.32-1419.tmp", "x");
    gf_writeFileAtomic(dir / "KMYV.xml", "new");
    EXPECT_FALSE(fs::exists(dir / "KMYV.xml.32-1419.tmp"));
}

TEST(FileReplaceTest, CopyReplacesAnExistingTarget) {
    const fs::path dir = test::freshDir();
    test::writeFile(dir / "a", "A");
    test::writeFile(dir / "b", "B");
    gf_copyFileReplace(dir / "a", dir / "b");
    EXPECT_EQ(test::readFile(dir / "b"), "A");
    EXPECT_THROW(gf_copyFileReplace(dir / "none", dir / "b"), fs::filesystem_error);
}

}  // namespace
}  // namespace vorn
