/*
 * Decides whether a folder may be emptied and then empties it. Refusal comes first: an empty path,
 * a path whose full form is unknown, a root, or a folder on the current folder's ancestor chain. A
 * missing path or a non-folder is left alone, and the entries are listed in full before any is
 * removed through gf_removeTreeNoFollow. File-system errors from listing or removal become
 * UserErrorException.
 */
#include "core/folder_clear.h"

#include <vector>

#include <fmt/format.h>

#include "core/paths.h"
#include "core/user_error.h"
#include "core/user_errors.h"

namespace vorn {

namespace fs = std::filesystem;

namespace {

// Whether the folder is the current folder or one that holds it.
bool lf_holdsCurrentFolder(const fs::path& folder) {
    std::error_code ec;
    fs::path current = fs::weakly_canonical(fs::current_path(ec), ec);
    if (ec) return true;  // cannot tell: better refuse
    // Walks from the current folder up to its root; for a current folder C:/a/b and folder C:/a,
    // the second step matches.
    for (;;) {
        if (current == folder || fs::equivalent(current, folder, ec)) return true;
        const fs::path parent = current.parent_path();
        // At a root, parent_path returns the path itself, which ends the walk.
        if (parent == current || parent.empty()) return false;
        current = parent;
    }
}

}  // namespace

std::optional<std::string> gf_clearFolderRefusal(const fs::path& folder) {
    if (folder.empty()) return "no folder named";
    std::error_code ec;
    const fs::path full = fs::weakly_canonical(folder, ec);
    if (ec) return "its full path is unknown";
    // A bare root such as "/" or "C:\" has no relative part.
    if (!full.has_relative_path()) return "it is a drive root";
    if (lf_holdsCurrentFolder(full)) return "it holds the current folder";
    return std::nullopt;
}

void gf_clearFolder(const fs::path& folder) {
    if (const std::optional<std::string> refusal = gf_clearFolderRefusal(folder))
        throw UserErrorException(kUserErrorClearFolder,
                                 fmt::format("Will not empty '{}': {}", gf_pathToUtf8(folder), *refusal));
    std::error_code ec;
    const fs::file_status status = fs::status(folder, ec);
    // Only a failure other than "not found" is an error here.
    if (ec && status.type() != fs::file_type::not_found) throw fs::filesystem_error("status", folder, ec);
    if (status.type() != fs::file_type::directory) return;
    try {
        // List first, then remove: the listing does not change under the iterator.
        std::vector<fs::path> entries;
        fs::directory_iterator it(folder, ec);
        if (ec) throw fs::filesystem_error("directory_iterator::directory_iterator", folder, ec);
        for (const fs::directory_iterator end; it != end;) {
            entries.push_back(it->path());
            it.increment(ec);
            if (ec) throw fs::filesystem_error("directory_iterator::operator++", folder, ec);
        }
        // A removal that throws stops the loop, so the remaining entries stay.
        for (const fs::path& entry : entries) gf_removeTreeNoFollow(entry);
    } catch (const fs::filesystem_error& e) {
        throw UserErrorException(kUserErrorClearFolder, e.what());
    }
}

}  // namespace vorn
