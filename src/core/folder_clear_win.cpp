/*
 * Removes a tree depth-first with Win32 calls. Each path's attributes are read first: the
 * read-only bit is cleared, files are deleted, and plain folders are emptied through lf_children
 * before they are removed. A folder that is a reparse point is removed as itself, unvisited. Every
 * failure is thrown as filesystem_error carrying GetLastError's code.
 */
#include <windows.h>

#include <string_view>
#include <vector>

#include "core/folder_clear.h"
#include "core/scoped_win.h"

namespace vorn {

namespace fs = std::filesystem;

namespace {

// The attributes that SetFileAttributesW sets; the others are read-only facts.
constexpr DWORD kSettableAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE |
                                      FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_TEMPORARY;

// Reads GetLastError, so it must be called right after the failing call.
[[noreturn]] void lf_throwLastError(const char* what, const fs::path& path) {
    throw fs::filesystem_error(what, path, std::error_code(static_cast<int>(GetLastError()), std::system_category()));
}

std::vector<fs::path> lf_children(const fs::path& folder) {
    std::vector<fs::path> children;
    WIN32_FIND_DATAW data{};
    const win::ScopedFind find(FindFirstFileW((folder / L"*").c_str(), &data));
    if (!find.valid()) {
        // A search that finds nothing yields an empty list.
        if (GetLastError() == ERROR_FILE_NOT_FOUND) return children;
        lf_throwLastError("directory_iterator::directory_iterator", folder);
    }
    do {
        const std::wstring_view name = data.cFileName;
        // Skipping "." and ".." keeps the recursion from revisiting the folder or its parent.
        if (name != L"." && name != L"..") children.push_back(folder / name);
    } while (FindNextFileW(find.get(), &data));
    // The loop also ends on a FindNextFileW failure; only ERROR_NO_MORE_FILES means the listing is
    // complete.
    if (GetLastError() != ERROR_NO_MORE_FILES) lf_throwLastError("directory_iterator::operator++", folder);
    return children;
}

}  // namespace

void gf_removeTreeNoFollow(const fs::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        // A path already gone counts as removed.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return;
        lf_throwLastError("remove_all", path);
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        const DWORD writable = attributes & kSettableAttributes;
        // With READONLY|ARCHIVE set, ARCHIVE alone is kept; with READONLY alone,
        // FILE_ATTRIBUTE_NORMAL is passed instead of 0.
        if (!SetFileAttributesW(path.c_str(), writable != 0 ? writable : FILE_ATTRIBUTE_NORMAL))
            lf_throwLastError("remove_all", path);
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        if (!DeleteFileW(path.c_str())) lf_throwLastError("remove_all", path);
        return;
    }
    // A junction or directory link is removed as itself; what it points to stays.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        // Recursion depth equals the depth of the tree.
        for (const fs::path& child : lf_children(path)) gf_removeTreeNoFollow(child);
    }
    if (!RemoveDirectoryW(path.c_str())) lf_throwLastError("remove_all", path);
}

}  // namespace vorn
