#include "airports/scan_written.h"

#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "core/file_replace.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/text_file.h"
#include "core/text_hash.h"
#include "core/text_split.h"

namespace vorn {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTempEnd = ".tmp";
constexpr size_t kListFields = 4;

std::mutex writtenMutex;
std::set<std::string> writtenFiles;                        // "<folder name>/<file name>"
std::map<std::string, std::set<std::string>> usersCodes;  // folder name -> upper-cased codes

std::string lf_upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

std::string lf_folderName(const fs::path& folder) { return gf_pathToUtf8(folder.filename()); }

std::string lf_key(const fs::path& path) {
    return lf_folderName(path.parent_path()) + "/" + gf_pathToUtf8(path.filename());
}

// The listed files of the last scan: key -> the line as it was written.
std::map<std::string, std::string> lf_readList() {
    std::map<std::string, std::string> listed;
    for (const std::string& line : gf_readTextFileToStringVector(scanWrittenPath, 0)) {
        const std::vector<std::string> fields = gf_splitTrim(line, '\t');
        if (fields.size() != kListFields) continue;
        // Only plain names of the two link folders: the list never reaches elsewhere.
        if (fields[0] != lf_folderName(myOrbxFolder) && fields[0] != lf_folderName(myThirdpartyFolder)) continue;
        if (fields[1].empty() || fields[1] == "." || fields[1] == ".." ||
            fields[1].find_first_of("/\\:") != std::string::npos)
            continue;
        listed.emplace(fields[0] + "/" + fields[1], fmt::format("{}\t{}\t{}\t{}", fields[0], fields[1], fields[2], fields[3]));
    }
    return listed;
}

bool lf_isTempName(std::string_view name) {
    return name.size() > kTempEnd.size() && name.substr(name.size() - kTempEnd.size()) == kTempEnd;
}

void lf_emptyLinkFolder(const fs::path& folder, const std::map<std::string, std::string>& listed,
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
        if (lf_isTempName(name)) {
            // A write killed midway: only the pattern of the program's own temporary names is removed.
            const size_t dot = name.rfind('.', name.size() - kTempEnd.size() - 1);
            if (dot != std::string::npos && dot > 0 &&
                gf_removeStaleTempFiles(folder / gf_pathFromUtf8(name.substr(0, dot))) > 0 && !fs::exists(entry.path(), error))
                continue;
        }
        const bool regular = entry.is_regular_file(error);
        const auto found = listed.find(folderName + "/" + name);
        std::string content;
        if (regular && found != listed.end() && gf_readScanFile(entry.path(), content) &&
            lf_scanWrittenLine(folderName, name, content) == found->second) {
            if (!fs::remove(entry.path(), error) && error) throw fs::filesystem_error("remove", entry.path(), error);
            continue;
        }
        gf_logLine(fmt::format("{} is not a file the airports scan wrote, kept", gf_pathToUtf8(entry.path())));
        if (!entry.is_directory(error)) kept.insert(lf_upper(gf_pathToUtf8(entry.path().stem())));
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
    const std::map<std::string, std::string> listed = lf_readList();
    std::map<std::string, std::set<std::string>> kept;
    for (const fs::path& folder : {myOrbxFolder, myThirdpartyFolder})
        lf_emptyLinkFolder(folder, listed, kept[lf_folderName(folder)]);
    std::lock_guard lock(writtenMutex);
    writtenFiles.clear();
    usersCodes = std::move(kept);
}

bool gf_isUsersCode(const fs::path& linkFolder, std::string_view code) {
    std::lock_guard lock(writtenMutex);
    const auto folder = usersCodes.find(lf_folderName(linkFolder));
    return folder != usersCodes.end() && folder->second.contains(lf_upper(code));
}

void gf_noteScanWritten(const fs::path& path) {
    std::lock_guard lock(writtenMutex);
    writtenFiles.insert(lf_key(path));
}

void gf_forgetScanWritten(const fs::path& path) {
    std::lock_guard lock(writtenMutex);
    writtenFiles.erase(lf_key(path));
}

bool gf_isScanWritten(const fs::path& path) {
    std::lock_guard lock(writtenMutex);
    return writtenFiles.contains(lf_key(path));
}

bool gf_saveScanWrittenList() {
    std::set<std::string> keys;
    {
        std::lock_guard lock(writtenMutex);
        keys = writtenFiles;
    }
    std::vector<std::string> lines;
    for (const std::string& key : keys) {
        const size_t slash = key.find('/');
        const std::string folderName = key.substr(0, slash);
        const std::string fileName = key.substr(slash + 1);
        std::string content;
        if (gf_readScanFile(airportsFolder / gf_pathFromUtf8(folderName) / gf_pathFromUtf8(fileName), content))
            lines.push_back(lf_scanWrittenLine(folderName, fileName, content));
    }
    if (gf_writeStringVectorToFile(lines, scanWrittenPath)) return true;
    gf_logMarked(fmt::format("Could not write {}", gf_pathToUtf8(scanWrittenPath)));
    return false;
}

}  // namespace vorn
