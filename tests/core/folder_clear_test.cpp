/*
 * Tests gf_clearFolder, which empties a folder tree but keeps the folder itself, and
 * gf_clearFolderRefusal, which names why a path must not be emptied. Read-only files and nested
 * folders are removed. Missing paths and plain files are left alone, and a directory link is
 * removed without touching what it points to. An empty path, the current folder and a folder
 * holding it are refused with a UserErrorException. A drive root is given its own reason.
 */
#include "core/folder_clear.h"

#include <gtest/gtest.h>

#include "core/user_error.h"
#include "support/files.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::freshDir;
using test::writeFile;

// Removes all three write bits and asserts owner write is gone, so the clear really meets a
// read-only file.
void makeReadOnly(const fs::path& file) {
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    ASSERT_EQ(fs::status(file).permissions() & fs::perms::owner_write, fs::perms::none);
}

// Runs body with the current folder set to folder, and restores it.
template <typename Body>
void inFolder(const fs::path& folder, Body body) {
    // The folder is restored only if body returns normally; a throwing body leaves the current
    // folder changed.
    const fs::path saved = fs::current_path();
    fs::current_path(folder);
    body();
    fs::current_path(saved);
}

TEST(ClearFolderTest, EmptiesTheTreeAndKeepsTheFolder) {
    const fs::path folder = freshDir() / "ZADO";
    fs::create_directories(folder / "sub" / "deeper");
    fs::create_directories(folder / "empty");
    writeFile(folder / "EDDF.xml", "x");
    writeFile(folder / "sub" / "b.txt", "x");
    writeFile(folder / "sub" / "deeper" / "locked.xml", "x");
    makeReadOnly(folder / "sub" / "deeper" / "locked.xml");
    writeFile(folder / "locked.txt", "x");
    makeReadOnly(folder / "locked.txt");

    gf_clearFolder(folder);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_empty(folder));
    gf_clearFolder(folder);  // an empty folder stays as it is
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST(ClearFolderTest, LeavesMissingPathsAndFilesAlone) {
    const fs::path dir = freshDir();
    EXPECT_NO_THROW(gf_clearFolder(dir / "missing"));
    writeFile(dir / "file.txt", "x");
    gf_clearFolder(dir / "file.txt");
    EXPECT_TRUE(fs::exists(dir / "file.txt"));
}

TEST(ClearFolderTest, RemovesLinksWithoutFollowingThem) {
    const fs::path dir = freshDir();
    const fs::path folder = dir / "folder";
    const fs::path outside = dir / "outside";
    fs::create_directories(folder);
    fs::create_directories(outside / "inner");
    writeFile(outside / "keep.txt", "x");
    writeFile(outside / "inner" / "keep.txt", "x");
    std::error_code ec;
    fs::create_directory_symlink(outside, folder / "link", ec);
    if (ec) GTEST_SKIP() << "no directory links here: " << ec.message();

    gf_clearFolder(folder);
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    EXPECT_TRUE(fs::exists(outside / "inner" / "keep.txt"));
}

TEST(ClearFolderTest, RefusesGuardedPaths) {
    const fs::path dir = freshDir();
    const fs::path inner = dir / "inner";
    fs::create_directories(inner);
    writeFile(dir / "canary.txt", "x");
    writeFile(inner / "canary.txt", "x");

    // Inside inner, "", ".", "./", "..", dir and the current path all name the current folder or
    // one holding it.
    inFolder(inner, [&] {
        for (const fs::path& guarded : {fs::path(), fs::path("."), fs::path("./"), fs::current_path(), dir,
                                        fs::path(".."), inner / ".." / "inner"}) {
            try {
                gf_clearFolder(guarded);
                ADD_FAILURE() << "not refused: " << guarded;
            } catch (const UserErrorException& e) {
                // Every refusal message starts with the same error code and prefix.
                EXPECT_EQ(std::string(e.what()).rfind("5: Will not empty '", 0), 0u) << e.what();
            }
        }
        EXPECT_EQ(gf_clearFolderRefusal(dir), "it holds the current folder");
    });
    // The canaries prove that no refused call deleted anything.
    EXPECT_TRUE(fs::exists(dir / "canary.txt"));
    EXPECT_TRUE(fs::exists(inner / "canary.txt"));

    // The root is only asked about, never emptied, by this test.
    EXPECT_EQ(gf_clearFolderRefusal(fs::current_path().root_path()), "it is a drive root");
    // Once the current folder is restored, inner is neither current nor a root, so no reason is
    // given.
    EXPECT_EQ(gf_clearFolderRefusal(inner), std::nullopt);
}

}  // namespace
}  // namespace vorn
