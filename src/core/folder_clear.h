#pragma once
// Emptying a folder the program fills itself (scan folders, generated park
// files). Links and junctions inside it are removed, never followed.
#include <filesystem>
#include <optional>
#include <string>

namespace vorn {

// Removes every entry inside folder, which itself stays; a path that does not
// exist or is not a folder is left alone. Refuses (UserErrorException code 5)
// an empty path, the current folder or a folder that holds it, and a drive
// root. A failure to list or remove is thrown as UserErrorException code 5
// with the file-system error's message; the status query's own failure is
// thrown as std::filesystem::filesystem_error "status".
void gf_clearFolder(const std::filesystem::path& folder);

// Why gf_clearFolder refuses a folder (no path, the current folder or one that
// holds it, a drive root); no value when the folder may be emptied.
std::optional<std::string> gf_clearFolderRefusal(const std::filesystem::path& folder);

// Removes path with everything below it without following links or junctions
// (one per platform); read-only files are removed too. Throws
// std::filesystem::filesystem_error.
void gf_removeTreeNoFollow(const std::filesystem::path& path);

}  // namespace vorn
