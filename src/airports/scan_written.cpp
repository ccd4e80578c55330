#include "airports/scan_written.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "airports/bgl_airports.h"
#include "core/file_replace.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/text_file.h"
#include "core/text_hash.h"
#include "core/text_split.h"

namespace vorn {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr size_t kListFields = 4;
constexpr size_t kStartFields = 5;
constexpr std::string_view kWriting = "writing";
constexpr size_t kHashDigits = 16;

std::mutex writtenMutex;
std::map<std::string, std::string> writtenFiles;           // "<folder name>/<file name>" -> its line as written
std::map<std::string, std::set<std::string>> usersCodes;  // folder name -> upper-cased codes
// Started, not yet recorded complete: key -> their lines, the last started last.
std::map<std::string, std::vector<std::string>> startedFiles;
std::atomic<bool> recordFailed{false};

// The files a ScanWriteGuard holds, by their keys upper-cased.
std::mutex guardMutex;
std::condition_variable guardReleased;
std::set<std::string> guardedFiles;
ScanWriteWaitHook waitHook;

// What the record holds of one file: the lines of every content the scan
// wrote or started to write there (a start line names the content to come).
using Listed = std::set<std::string>;

std::string lf_folderName(const fs::path& folder) { return gf_pathToUtf8(folder.filename()); }

std::string lf_key(const fs::path& path) {
    return lf_folderName(path.parent_path()) + "/" + gf_pathToUtf8(path.filename());
}

bool lf_plainName(const std::string& folderName, const std::string& fileName) {
    // Only plain names of the two link folders: the record never reaches elsewhere.
    if (folderName != lf_folderName(myOrbxFolder) && folderName != lf_folderName(myThirdpartyFolder)) return false;
    return !fileName.empty() && fileName != "." && fileName != ".." && fileName.find_first_of("/\\:") == std::string::npos;
}

// A name the scan writes: an airport's code (letters and digits) and ".xml"
// or ".txt", in any letter case.
bool lf_scanFileName(std::string_view name) {
    const size_t dot = name.find('.');
    if (dot != kIdentifierChars) return false;
    const bool code = std::all_of(name.begin(), name.begin() + dot, [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
    const std::string extension = gf_upperAscii(name.substr(dot));
    return code && (extension == ".XML" || extension == ".TXT");
}

bool lf_digits(std::string_view text, bool hex) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [&](char c) {
        return (c >= '0' && c <= '9') || (hex && c >= 'a' && c <= 'f');
    });
}

// The record of the last scan: a start line (the file's line followed by
// "writing") before each write, the file's line after it. A line torn by a
// crash is no record of either kind and is passed over.
std::map<std::string, Listed> lf_readList() {
    std::map<std::string, Listed> listed;
    for (const std::string& line : gf_readTextFileToStringVector(scanWrittenPath, 0)) {
        const std::vector<std::string> fields = gf_splitTrim(line, '\t');
        const bool start = fields.size() == kStartFields && fields[4] == kWriting;
        if ((fields.size() != kListFields && !start) || !lf_plainName(fields[0], fields[1])) continue;
        if (!lf_digits(fields[2], false) || fields[3].size() != kHashDigits || !lf_digits(fields[3], true)) continue;
        listed[fields[0] + "/" + fields[1]].insert(
            fmt::format("{}\t{}\t{}\t{}", fields[0], fields[1], fields[2], fields[3]));
    }
    return listed;
}

// Appends one line to the record, on disk before it returns; false (logged,
// marked, and remembered for the scan's end) when it cannot.
bool lf_appendRecord(const std::string& line) {
    try {
        gf_appendFileDurably(scanWrittenPath, std::string(kLineEnd) + line);
        return true;
    } catch (const std::exception& e) {
        gf_logMarked(fmt::format("Could not write {}: {}", gf_pathToUtf8(scanWrittenPath), e.what()));
        recordFailed.store(true);
        return false;
    }
}

void lf_emptyLinkFolder(const fs::path& folder, const std::map<std::string, Listed>& listed,
                        std::set<std::string>& kept) {
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (error && status.type() != fs::file_type::not_found) throw fs::filesystem_error("exists", folder, error);
    if (status.type() != fs::file_type::directory) return;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(folder), end; it != end; ++it) entries.push_back(*it);
    const std::string folderName = lf_folderName(folder);
    for (const fs::directory_entry& entry : entries) {
        const std::string name = gf_pathToUtf8(entry.path().filename());
        const bool regular = entry.is_regular_file(error);
        // The program's temporary names: one of a write of this run is left
        // to it; one of a write killed midway (an earlier run) is removed
        // when it was to become a file the scan writes. One that was to
        // become any other file may be the user's, and is kept as such.
        const TempFileOwner temp = regular ? gf_tempFileOwner(name) : TempFileOwner::kNone;
        if (temp == TempFileOwner::kThisRun) continue;
        if (temp == TempFileOwner::kEarlierRun && lf_scanFileName(gf_tempFileTarget(name))) {
            if (!fs::remove(entry.path(), error) && error)
                gf_logLine(fmt::format("{} is a temporary file of an earlier run, could not be removed: {}",
                                       gf_pathToUtf8(entry.path()), error.message()));
            continue;
        }
        const auto found = listed.find(folderName + "/" + name);
        std::string content;
        // Also a file whose write was started and never recorded complete:
        // it holds what the scan was about to write.
        if (regular && found != listed.end() && gf_readScanFile(entry.path(), content) &&
            found->second.contains(lf_scanWrittenLine(folderName, name, content))) {
            if (!fs::remove(entry.path(), error) && error) throw fs::filesystem_error("remove", entry.path(), error);
            continue;
        }
        gf_logLine(fmt::format("{} is not a file the airports scan wrote, kept", gf_pathToUtf8(entry.path())));
        if (!entry.is_directory(error)) kept.insert(gf_upperAscii(gf_pathToUtf8(entry.path().stem())));
    }
}

}  // namespace

bool gf_readScanFile(const fs::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) return false;
    bytes = std::move(content).str();
    return true;
}

std::string lf_scanWrittenLine(std::string_view folderName, std::string_view fileName, std::string_view content) {
    return fmt::format("{}\t{}\t{}\t{:016x}", folderName, fileName, content.size(), gf_fnv1a64(content));
}

void gf_emptyLinkFolders() {
    gf_removeStaleTempFiles(scanWrittenPath);
    const std::map<std::string, Listed> listed = lf_readList();
    std::map<std::string, std::set<std::string>> kept;
    for (const fs::path& folder : {myOrbxFolder, myThirdpartyFolder})
        lf_emptyLinkFolder(folder, listed, kept[lf_folderName(folder)]);
    std::lock_guard lock(writtenMutex);
    // The files of the last record are gone or the user's now: this scan's record starts empty.
    fs::create_directories(scanWrittenPath.parent_path());
    gf_writeFileAtomic(scanWrittenPath, "");
    writtenFiles.clear();
    startedFiles.clear();
    usersCodes = std::move(kept);
    recordFailed.store(false);
}

bool gf_isUsersCode(const fs::path& linkFolder, std::string_view code) {
    std::lock_guard lock(writtenMutex);
    const auto folder = usersCodes.find(lf_folderName(linkFolder));
    return folder != usersCodes.end() && folder->second.contains(gf_upperAscii(code));
}

ScanWriteGuard::ScanWriteGuard(const fs::path& path) : key_(gf_upperAscii(lf_key(path))) {
    std::unique_lock lock(guardMutex);
    if (guardedFiles.contains(key_)) {
        const ScanWriteWaitHook hook = waitHook;
        if (hook) {
            lock.unlock();
            hook(path);
            lock.lock();
        }
        guardReleased.wait(lock, [this] { return !guardedFiles.contains(key_); });
    }
    guardedFiles.insert(key_);
}

ScanWriteGuard::~ScanWriteGuard() {
    {
        std::lock_guard lock(guardMutex);
        guardedFiles.erase(key_);
    }
    guardReleased.notify_all();
}

void gf_setScanWriteWaitHook(ScanWriteWaitHook hook) {
    std::lock_guard lock(guardMutex);
    waitHook = std::move(hook);
}

bool gf_beginScanWrite(const fs::path& path, std::string_view bytes) {
    const std::string folderName = lf_folderName(path.parent_path());
    const std::string fileName = gf_pathToUtf8(path.filename());
    const std::string line = lf_scanWrittenLine(folderName, fileName, bytes);
    std::lock_guard lock(writtenMutex);
    if (!lf_appendRecord(fmt::format("{}\t{}", line, kWriting))) return false;
    // Earlier starts of the file that never completed stay: their content may be there.
    std::vector<std::string>& started = startedFiles[folderName + "/" + fileName];
    std::erase(started, line);
    started.push_back(line);
    return true;
}

bool gf_noteScanWritten(const fs::path& path) {
    const std::string key = lf_key(path);
    std::lock_guard lock(writtenMutex);
    // The line of its start names the content written: the file is not
    // read again, as by now it may hold what someone else put there.
    const auto started = startedFiles.find(key);
    if (started == startedFiles.end()) {
        gf_logMarked(fmt::format("{} was written without a start on record", gf_pathToUtf8(path)));
        recordFailed.store(true);
        return false;
    }
    // The write is of the last start: its writer holds the file's guard since.
    const std::string line = started->second.back();
    writtenFiles[key] = line;
    // Not on record: its start stays the last record of it, so the next scan still replaces it.
    if (!lf_appendRecord(line)) return false;
    std::erase(started->second, line);
    if (started->second.empty()) startedFiles.erase(started);
    return true;
}

bool gf_scanRecordFailed() { return recordFailed.load(); }

void gf_forgetScanWritten(const fs::path& path) {
    std::lock_guard lock(writtenMutex);
    writtenFiles.erase(lf_key(path));
}

bool gf_isScanWritten(const fs::path& path) {
    std::lock_guard lock(writtenMutex);
    return writtenFiles.contains(lf_key(path));
}

bool gf_saveScanWrittenList() {
    // Under the lock throughout: no start or completion of a task's file
    // falls between the reading of the record and its replacement.
    std::lock_guard lock(writtenMutex);
    std::vector<std::string> lines;
    for (const auto& [key, line] : writtenFiles) {
        // Each file with the content its last completed write put there (a
        // later write that failed leaves that content in place); what is
        // there now is not read: a file someone put over it is not the scan's.
        const size_t slash = key.find('/');
        const fs::path path =
            airportsFolder / gf_pathFromUtf8(key.substr(0, slash)) / gf_pathFromUtf8(key.substr(slash + 1));
        std::error_code error;
        const bool gone = !fs::exists(path, error) && !error;
        if (!gone) lines.push_back(line);
    }
    for (const auto& [key, started] : startedFiles)
        for (const std::string& line : started) lines.push_back(fmt::format("{}\t{}", line, kWriting));
    // The record as it stands stays whole when this fails: it is only shortened.
    if (gf_writeStringVectorToFile(lines, scanWrittenPath)) return true;
    gf_logMarked(fmt::format("Could not write {}", gf_pathToUtf8(scanWrittenPath)));
    recordFailed.store(true);
    return false;
}

}  // namespace vorn
