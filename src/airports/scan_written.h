#pragma once
// The files the add-on airport scan writes into the link folders (my_ORBX,
// my_thirdparty): generated park files and link files. The scan records them
// in airports\scan_written.txt, so that the next scan removes exactly those
// that are still as it wrote them. The record is never behind the disk: a
// start line (the file's line to come, followed by "writing") is on disk
// before the file is written, and the file's line (size and content hash)
// follows once it is written; so a file whose write was started and never
// recorded complete (a scan killed in between) is known as the scan's own
// too, by its content. Any other file in a link folder is the user's: it
// stays, and the scan writes no file of that airport code into that folder.
// Two tasks of one scan may write one file (two scenery files of one
// airport): each holds the file's ScanWriteGuard from its start to its note,
// so that the writes follow each other and the record names the last.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace vorn {

// Start of a scan: removes from both link folders the files of the last
// scan's record that hold what the scan wrote or started to write there
// (same size and content hash), the temporary files that killed writes of
// earlier runs left of the names the scan writes ("<code>.xml",
// "<code>.txt", letter case ignored), and those of the record; every other
// entry stays, with one log line each, and a file among them reserves its
// code (its name without extension) in its folder. Then starts an empty
// record and forgets the files noted so far. A missing record removes
// nothing. File-system errors are thrown.
void gf_emptyLinkFolders();

// True when the user keeps a file of the code in the link folder (found
// by gf_emptyLinkFolders); codes compare ignoring ASCII letter case.
bool gf_isUsersCode(const std::filesystem::path& linkFolder, std::string_view code);

// The one write at a time of a file of a link folder: held (any thread)
// from gf_beginScanWrite through the write to gf_noteScanWritten; a second
// guard of the file waits until the first is gone. Names compare ignoring
// ASCII letter case (one file on Windows).
class ScanWriteGuard {
public:
    explicit ScanWriteGuard(const std::filesystem::path& path);
    ~ScanWriteGuard();
    ScanWriteGuard(const ScanWriteGuard&) = delete;
    ScanWriteGuard& operator=(const ScanWriteGuard&) = delete;

private:
    std::string key_;
};
// Tests: called on the waiting thread with the path when a ScanWriteGuard
// finds its file held and is about to wait; the program sets none (empty).
using ScanWriteWaitHook = std::function<void(const std::filesystem::path&)>;
void gf_setScanWriteWaitHook(ScanWriteWaitHook hook);

// Before a file of a link folder is written with bytes (any thread, holding
// its ScanWriteGuard): its start is put on record, on disk. False (logged)
// when the record cannot be written: the file must not be written then.
bool gf_beginScanWrite(const std::filesystem::path& path, std::string_view bytes);
// After the file was written (still under the guard of its start) with the
// bytes of the last start of it: their size and content hash are put on
// record (the file is not read again). False (logged) when they cannot be;
// its start stays on record. Earlier starts of it that never completed (a
// write that failed) stay on record too.
bool gf_noteScanWritten(const std::filesystem::path& path);
// A record of this scan could not be written (since gf_emptyLinkFolders).
bool gf_scanRecordFailed();
// A file of this scan that was removed again.
void gf_forgetScanWritten(const std::filesystem::path& path);
bool gf_isScanWritten(const std::filesystem::path& path);

// Replaces the record with the lines of this scan's files as their last
// completed writes left them (a file gone since is left out; a later write
// that failed keeps that line) and the starts not yet complete, crash-safe;
// false (logged, marked) when it cannot be written.
bool gf_saveScanWrittenList();

// The whole content of a file; false when it cannot be read.
bool gf_readScanFile(const std::filesystem::path& path, std::string& bytes);

// One line of the record of a written file: folder name, file name, size and FNV-1a hash of the
// content (16 hex digits), separated by tabs.
std::string lf_scanWrittenLine(std::string_view folderName, std::string_view fileName, std::string_view content);

}  // namespace vorn
