/*
 * Decides where an airport's park file comes from and fetches it. Link files and park files in the
 * two local third-party folders are checked before the stock file on the server, and server files
 * are written locally through gf_writeFileAtomic. gf_lookIntoParkFile combines the search and the
 * download for one-off reads and removes its scratch copy on every way out. Names are broken into
 * folder-safe parts, both for scratch files and for the learned-file path, which mirrors the park
 * file's location below the learned folder.
 */
#include "airports/park_file_sources.h"

#include <chrono>
#include <exception>
#include <fstream>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "core/file_replace.h"
#include "core/log.h"
#include "core/paths.h"

namespace vorn {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kStockFolder = "archive/stock/";
constexpr std::string_view kArchive = "archive";
constexpr std::string_view kAirports = "airports";
constexpr std::string_view kXml = ".xml";
constexpr std::string_view kThirdpartyLink = "my_thirdparty";
constexpr std::string_view kThirdparty2024Link = "my_thirdparty2024";
constexpr std::string_view kLearnedThirdparty = "thirdparty";
constexpr std::string_view kEncodedBlank = "%20";
// A line shorter than ".xml" itself cannot name a park file.
constexpr size_t kShortestLinkLine = 4;
constexpr std::string_view kTrailingBlanks = " \t\r\n\v\f";
// The scratch copy of a server file while it is read into memory.
constexpr std::string_view kScratchSuffix = ".server";

bool lf_exists(const fs::path& path) { return fs::exists(path); }

void lf_replaceAll(std::string& text, std::string_view what, std::string_view with) {
    // The search resumes after the inserted text, so a replacement containing the pattern is not
    // replaced again; "a%20b%20c" becomes "a b c".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

// The parts of a name between "/" and "\"; empty parts are dropped.
std::vector<std::string> lf_nameParts(std::string_view name) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The <= lets a name ending in a separator reach its final, empty part. For example,
    // "/stock\LSZH.xml" gives {"stock", "LSZH.xml"}.
    while (start <= name.size()) {
        const size_t end = name.find_first_of("/\\", start);
        const std::string_view part = name.substr(start, end == std::string_view::npos ? end : end - start);
        if (!part.empty()) parts.emplace_back(part);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

}  // namespace

std::string gf_xmlName(std::string_view code) { return std::string(code) + std::string(kXml); }
fs::path gf_xmlPath(std::string_view code) { return gf_pathFromUtf8(gf_xmlName(code)); }
fs::path gf_txtPath(std::string_view code) { return gf_pathFromUtf8(std::string(code) + ".txt"); }
std::string gf_stockParkFileName(std::string_view code) { return std::string(kStockFolder) + gf_xmlName(code); }

bool lf_readLinkFile(const fs::path& path, std::string& name) {
    if (!lf_exists(path)) return false;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line)) return false;
    // A leading UTF-8 byte order mark is dropped so that it does not become part of the name.
    if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    const size_t last = line.find_last_not_of(kTrailingBlanks);
    line.erase(last == std::string::npos ? 0 : last + 1);
    const size_t xml = line.find(kXml);
    if (line.size() < kShortestLinkLine || xml == std::string::npos) return false;
    // Anything after the first ".xml" is cut, so "archive/stock/LSZH.xml old" yields
    // "archive/stock/LSZH.xml".
    name = line.substr(0, xml + kXml.size());
    return true;
}

std::string gf_findParkFile(std::string_view code) {
    // The order decides which source wins: within each folder the link file beats the park file,
    // and myThirdpartyFolder beats myOrbxFolder.
    for (const fs::path& folder : {myThirdpartyFolder, myOrbxFolder}) {
        std::string name;
        if (lf_readLinkFile(folder / gf_txtPath(code), name)) return name;
        const fs::path local = folder / gf_xmlPath(code);
        if (lf_exists(local)) return gf_pathToUtf8(local);
    }
    if (lf_stockFileOnServer(code)) return gf_stockParkFileName(code);
    return {};
}

bool gf_parkFileAvailable(std::string_view code) {
    // Only the presence of a link file counts here; unlike in gf_findParkFile, its content is not
    // read.
    for (const fs::path& folder : {myThirdpartyFolder, myOrbxFolder})
        if (lf_exists(folder / gf_xmlPath(code)) || lf_exists(folder / gf_txtPath(code))) return true;
    return lf_stockFileOnServer(code);
}

bool lf_stockFileOnServer(std::string_view code) {
    return lf_stockFileOnServer(code, std::chrono::steady_clock::now());
}

bool lf_stockFileOnServer(std::string_view code, std::chrono::steady_clock::time_point now) {
    return gf_serverFile(gf_stockParkFileName(code), now).file.has_value();
}

std::string lf_downloadParkFile(const std::string& name, const fs::path& localPath, bool* serverFailed) {
    const std::string failure = fmt::format("failed to download: '{}'", gf_serverUrl(name));
    // Cleared first, so an exception thrown by the request leaves it false.
    if (serverFailed) *serverFailed = false;
    try {
        const ServerReply reply = gf_serverFile(name);
        if (serverFailed) *serverFailed = reply.failed;
        if (reply.file) {
            gf_writeFileAtomic(localPath, *reply.file);
            return {};
        }
        // Nothing failed yet: the caller looks again later.
        if (!reply.known) return failure;
    } catch (const std::exception& e) {
        gf_logLine(fmt::format("{}: {}", failure, e.what()));
        return failure;
    }
    gf_logLine(failure);
    return failure;
}

double gf_lookIntoParkFile(std::string_view code, const fs::path& scratch,
                           const std::function<double(const fs::path&)>& look, double fallback) {
    const std::string name = gf_findParkFile(code);
    if (name.empty()) return fallback;
    // Local files are looked at in place and never removed.
    if (name.rfind(kAirports, 0) == 0) return look(gf_pathFromUtf8(name));
    if (!lf_downloadParkFile(name, scratch).empty()) return fallback;
    double result = fallback;
    try {
        result = look(scratch);
    } catch (...) {
        gf_removeScratchFile(scratch);
        throw;
    }
    gf_removeScratchFile(scratch);
    return result;
}

fs::path gf_serverScratchPath(std::string_view name) {
    // Every separator becomes "_", so "archive/stock/LSZH.xml" becomes the single file name
    // "archive_stock_LSZH.xml.server" in the current folder.
    return gf_pathFromUtf8(gf_safeFolderName(name) + std::string(kScratchSuffix));
}

void gf_removeScratchFile(const fs::path& scratch) {
    std::error_code error;
    fs::remove(scratch, error);
    if (error) gf_logLine(fmt::format("could not remove '{}': {}", gf_pathToUtf8(scratch), error.message()));
}

std::string gf_safeFolderName(std::string_view name) {
    // Joined to a path, these names would point to the current or parent folder instead of one of
    // their own.
    if (name.empty() || name == "." || name == "..") return "_";
    std::string safe(name);
    for (char& c : safe) {
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // Each byte outside the listed set is replaced, so a multi-byte UTF-8 character becomes
        // several "_" characters; "A&B Sims" becomes "A_B Sims".
        if (!letterOrDigit && c != ' ' && c != '-' && c != '_' && c != '.') c = '_';
    }
    return safe;
}

fs::path lf_learnedFilePath(std::string_view parkFileName, std::string_view publisher) {
    if (parkFileName.empty()) return {};
    std::vector<std::string> parts;
    // "archive" is searched anywhere in the name, and only what follows it is kept;
    // "archive/stock/LSZH.xml" maps to learnedFolder/stock/LSZH.xml.
    const size_t archive = parkFileName.find(kArchive);
    if (archive != std::string_view::npos) {
        std::string rest(parkFileName.substr(archive + kArchive.size()));
        lf_replaceAll(rest, kEncodedBlank, " ");
        parts = lf_nameParts(rest);
    } else if (parkFileName.rfind(kAirports, 0) == 0) {
        for (std::string& part : lf_nameParts(parkFileName.substr(kAirports.size()))) {
            // Both link folder names map to one learned folder per publisher. For example,
            // "airports/my_thirdparty/LSZH.xml" with publisher "X" maps to
            // learnedFolder/thirdparty/X/LSZH.xml, and an empty publisher becomes the folder "_".
            if (part == kThirdpartyLink || part == kThirdparty2024Link) {
                parts.emplace_back(kLearnedThirdparty);
                parts.emplace_back(publisher);
            } else {
                parts.push_back(std::move(part));
            }
        }
    } else {
        parts = lf_nameParts(parkFileName);
    }
    if (parts.empty()) return {};
    fs::path path = learnedFolder;
    // Each part is made folder-safe, so a "." or ".." part cannot lead out of the learned folder.
    for (const std::string& part : parts) path /= gf_pathFromUtf8(gf_safeFolderName(part));
    return path;
}

}  // namespace vorn
