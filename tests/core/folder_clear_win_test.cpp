/*
 * On Windows, checks that gf_clearFolder removes a junction inside the folder without emptying the
 * folder it leads to. makeJunction builds a mount-point reparse buffer by hand and sets it on an
 * empty folder with FSCTL_SET_REPARSE_POINT. The test skips when that fails. Otherwise it confirms
 * the folder is now a reparse point reaching outside, clears the parent, and checks that the
 * outside files survive.
 */
#include "core/folder_clear.h"

#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/scoped_win.h"
#include "support/files.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// Makes the empty folder junction a junction (a mount point) to target.
bool makeJunction(const fs::path& junction, const fs::path& target) {
    const std::wstring printName = fs::absolute(target).wstring();
    const std::wstring substitute = L"\\??\\" + printName;
    const auto substituteBytes = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
    const auto printBytes = static_cast<WORD>(printName.size() * sizeof(wchar_t));
    // Tag, data length, reserved; then the mount point's four name fields and both names, each null-terminated.
    constexpr size_t kHeader = 8;
    constexpr size_t kNameFields = 8;
    // Each name is followed by a null wchar_t; the buffer is zero-filled, so those nulls are
    // already in place.
    const size_t pathBytes = substituteBytes + sizeof(wchar_t) + printBytes + sizeof(wchar_t);
    std::vector<BYTE> buffer(kHeader + kNameFields + pathBytes, 0);
    auto put16 = [&](size_t at, WORD value) { std::memcpy(buffer.data() + at, &value, sizeof(value)); };
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(buffer.data(), &tag, sizeof(tag));
    // The data length counts the name fields and both names, but not the 8-byte header. Example: a
    // 4-character target gives a 16-byte substitute and an 8-byte print name, so 28 path bytes,
    // data length 36, and a 44-byte buffer.
    put16(4, static_cast<WORD>(kNameFields + pathBytes));
    // The substitute name starts the path area; the print name follows it and its null.
    put16(8, 0);
    put16(10, substituteBytes);
    put16(12, static_cast<WORD>(substituteBytes + sizeof(wchar_t)));
    put16(14, printBytes);
    std::memcpy(buffer.data() + kHeader + kNameFields, substitute.c_str(), substituteBytes);
    std::memcpy(buffer.data() + kHeader + kNameFields + substituteBytes + sizeof(wchar_t), printName.c_str(),
                printBytes);

    // FILE_FLAG_BACKUP_SEMANTICS is needed to open a directory. FILE_FLAG_OPEN_REPARSE_POINT opens
    // the folder itself, not what it would lead to.
    const win::ScopedFile handle(CreateFileW(junction.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle.valid()) return false;
    DWORD returned = 0;
    return DeviceIoControl(handle.get(), FSCTL_SET_REPARSE_POINT, buffer.data(), static_cast<DWORD>(buffer.size()),
                           nullptr, 0, &returned, nullptr) != FALSE;
}

TEST(ClearFolderWinTest, RemovesJunctionsWithoutFollowingThem) {
    const fs::path dir = test::freshDir();
    const fs::path folder = dir / "folder";
    const fs::path outside = dir / "outside";
    fs::create_directories(folder / "junction");
    fs::create_directories(outside / "inner");
    test::writeFile(outside / "keep.txt", "x");
    test::writeFile(outside / "inner" / "keep.txt", "x");
    // GetLastError shows why creating or setting the junction failed.
    if (!makeJunction(folder / "junction", outside)) GTEST_SKIP() << "no junctions here: " << GetLastError();
    const DWORD attributes = GetFileAttributesW((folder / "junction").c_str());
    ASSERT_NE(attributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    // Reaching keep.txt through the junction shows it leads out of the folder, so a clear that
    // followed it would delete these files.
    ASSERT_TRUE(fs::exists(folder / "junction" / "keep.txt"));  // the junction leads out of the folder

    gf_clearFolder(folder);
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    EXPECT_TRUE(fs::exists(outside / "inner" / "keep.txt"));
}

}  // namespace
}  // namespace vorn
