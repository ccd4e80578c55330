#include "core/file_replace.h"

#include <gtest/gtest.h>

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
