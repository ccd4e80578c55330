#pragma once
// The files the add-on airport scan writes into the link folders (my_ORBX,
// my_thirdparty): generated park files and link files. The scan lists them
// with their sizes and content hashes in airports\scan_written.txt, so that
// the next scan removes exactly those that are still as it wrote them. Any
// other file in a link folder is the user's: it stays, and the scan writes
// no file of that airport code into that folder.
#include <filesystem>
#include <string>
#include <string_view>

namespace vorn {

// Start of a scan: removes from both link folders the files of the last
// scan's list that are unchanged (same size and content hash) and stale
// temporary files of killed writes (and of the list); every other entry stays, with one log
// line each, and a file among them reserves its code (its name without
// extension) in its folder. Forgets the files noted so far. A missing list
// removes nothing. File-system errors are thrown.
void gf_emptyLinkFolders();

// True when the user keeps a file of the code in the link folder (found
// by gf_emptyLinkFolders); codes compare ignoring ASCII letter case.
bool gf_isUsersCode(const std::filesystem::path& linkFolder, std::string_view code);

// A file of a link folder that this scan wrote (any thread).
void gf_noteScanWritten(const std::filesystem::path& path);
// A file of this scan that was removed again.
void gf_forgetScanWritten(const std::filesystem::path& path);
bool gf_isScanWritten(const std::filesystem::path& path);

// Writes the list of this scan's files as they are on disk now (a file gone
// since is left out), crash-safe; false (logged, marked) when it cannot be
// written.
bool gf_saveScanWrittenList();

// The whole content of a file; false when it cannot be read.
bool gf_readScanFile(const std::filesystem::path& path, std::string& bytes);

// One line of the list: folder name, file name, size and FNV-1a hash of the
// content (16 hex digits), separated by tabs.
std::string lf_scanWrittenLine(std::string_view folderName, std::string_view fileName, std::string_view content);

}  // namespace vorn
