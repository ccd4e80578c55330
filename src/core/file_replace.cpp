#include "core/file_replace.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "core/paths.h"
#include "core/process_id.h"
#include "core/text_split.h"

namespace vorn {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTempEnd = ".tmp";
constexpr size_t kRunIdDigits = 16;

// Drawn once per process: with the process id it tells this run's temporary
// files from those of an earlier run that had the same id (ids are reused,
// under Wine on every start). The clock guards against a random device that
// repeats itself.
uint64_t lf_runId() {
    static const uint64_t id = [] {
        uint64_t drawn = 0;
        try {
            std::random_device device;
            drawn = (static_cast<uint64_t>(device()) << 32) ^ device();
        } catch (const std::exception&) {
        }
        return drawn ^ static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    }();
    return id;
}

// "<process id>-<run id>": the process id is taken anew each time, so a
// child made by fork (which keeps the run id) has names of its own.
std::string lf_runToken() { return fmt::format("{}-{:0{}x}", gf_processId(), lf_runId(), kRunIdDigits); }

bool lf_digits(std::string_view text, bool hex) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [&](char c) {
        return (c >= '0' && c <= '9') || (hex && c >= 'a' && c <= 'f');
    });
}

// A temporary name split into the name of the file it was to become and
// the token between them; none when the name has neither form that
// gf_tempPathBeside gives: "<process id>-<run id>-<n>", and the earlier
// "<process id>-<n>" of versions before the run id.
struct TempName {
    std::string_view target;
    std::string_view token;
    bool runToken = false;
};

std::optional<TempName> lf_splitTempName(std::string_view fileName) {
    if (fileName.size() <= kTempEnd.size() || !fileName.ends_with(kTempEnd)) return std::nullopt;
    const std::string_view stem = fileName.substr(0, fileName.size() - kTempEnd.size());
    const size_t dot = stem.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    TempName name{stem.substr(0, dot), stem.substr(dot + 1)};
    std::vector<std::string_view> parts;
    for (size_t from = 0;;) {
        const size_t dash = name.token.find('-', from);
        parts.push_back(name.token.substr(from, dash == std::string_view::npos ? dash : dash - from));
        if (dash == std::string_view::npos) break;
        from = dash + 1;
    }
    if (parts.size() == 2 && lf_digits(parts[0], false) && lf_digits(parts[1], false)) return name;
    if (parts.size() == 3 && lf_digits(parts[0], false) && parts[1].size() == kRunIdDigits &&
        lf_digits(parts[1], true) && lf_digits(parts[2], false)) {
        name.runToken = true;
        return name;
    }
    return std::nullopt;
}

TempFileOwner lf_ownerOf(const TempName& name, std::string_view thisRun) {
    // Names of the earlier form are never made by this run.
    const bool own = name.runToken && name.token.size() > thisRun.size() && name.token.starts_with(thisRun) &&
                     name.token[thisRun.size()] == '-';
    return own ? TempFileOwner::kThisRun : TempFileOwner::kEarlierRun;
}

fs::path lf_folderOf(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

// Calls found(entry, name of the file it was to become) for each temporary
// file in the folder that an earlier run or another process left. False
// when the listing of the folder did not complete (found may have been
// called for some of its files).
template <typename Found>
bool lf_forEachStaleTemp(const fs::path& folder, Found&& found) {
    const std::string thisRun = lf_runToken();
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = gf_pathToUtf8(it->path().filename());
        const std::optional<TempName> temp = lf_splitTempName(name);
        if (!temp || lf_ownerOf(*temp, thisRun) != TempFileOwner::kEarlierRun) continue;
        std::error_code ignored;
        if (!it->is_directory(ignored)) found(it->path(), temp->target);
    }
    return !error;
}

// The stale temporary files of each folder that a write of this run went
// to, found at its first such write whose listing completed, by the name of
// the file they were to become, upper-cased (an earlier run's files are
// older than that). A folder is read once per run: the scan writes thousands
// of park files into one.
std::mutex staleMutex;
std::map<fs::path, std::map<std::string, std::vector<fs::path>>> staleTemps;

}  // namespace

fs::path gf_tempPathBeside(const fs::path& path) {
    static std::atomic<unsigned> counter{0};
    fs::path temp = path;
    temp += fmt::format(".{}-{}{}", lf_runToken(), counter.fetch_add(1), kTempEnd);
    return temp;
}

TempFileOwner gf_tempFileOwner(std::string_view fileName) {
    const std::optional<TempName> name = lf_splitTempName(fileName);
    return name ? lf_ownerOf(*name, lf_runToken()) : TempFileOwner::kNone;
}

std::string_view gf_tempFileTarget(std::string_view fileName) {
    const std::optional<TempName> name = lf_splitTempName(fileName);
    return name ? name->target : std::string_view();
}

int gf_removeStaleTempFiles(const fs::path& path) noexcept {
    int removed = 0;
    try {
        const std::string target = gf_upperAscii(gf_pathToUtf8(path.filename()));
        lf_forEachStaleTemp(lf_folderOf(path), [&](const fs::path& temp, std::string_view tempTarget) {
            std::error_code ignored;
            if (gf_upperAscii(tempTarget) == target && fs::remove(temp, ignored)) ++removed;
        });
    } catch (...) {
    }
    return removed;
}

void gf_removeEarlierRunsTempFiles(const fs::path& path) noexcept {
    try {
        const fs::path folder = lf_folderOf(path);
        std::lock_guard lock(staleMutex);
        const auto emplaced = staleTemps.try_emplace(folder);
        std::map<std::string, std::vector<fs::path>>& byTarget = emplaced.first->second;
        bool listed = true;
        if (emplaced.second)
            listed = lf_forEachStaleTemp(folder, [&](const fs::path& temp, std::string_view target) {
                byTarget[gf_upperAscii(target)].push_back(temp);
            });
        const auto temps = byTarget.find(gf_upperAscii(gf_pathToUtf8(path.filename())));
        if (temps != byTarget.end()) {
            for (const fs::path& temp : temps->second) {
                std::error_code ignored;
                fs::remove(temp, ignored);
            }
            byTarget.erase(temps);
        }
        // A listing that failed part way may have missed some: the next write into the folder lists it again.
        if (!listed) staleTemps.erase(emplaced.first);
    } catch (...) {
    }
}

void gf_writeFileAtomic(const fs::path& path, std::string_view bytes) {
    const fs::path temp = gf_tempPathBeside(path);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            std::error_code ignored;
            out.close();
            fs::remove(temp, ignored);
            throw fs::filesystem_error("write", temp, std::make_error_code(std::errc::io_error));
        }
    }
    try {
        gf_flushFileToDisk(temp);
        gf_replaceFile(temp, path);
    } catch (...) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        throw;
    }
    // What a write of path killed midway in an earlier run left beside it goes now.
    gf_removeEarlierRunsTempFiles(path);
}

void gf_appendFileDurably(const fs::path& path, std::string_view bytes) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) throw fs::filesystem_error("append", path, std::make_error_code(std::errc::io_error));
    }
    gf_flushFileToDisk(path);
}

}  // namespace vorn
