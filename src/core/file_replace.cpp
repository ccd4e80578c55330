#include "core/file_replace.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "core/paths.h"
#include "core/process_id.h"

namespace vorn {

namespace fs = std::filesystem;

fs::path gf_tempPathBeside(const fs::path& path) {
    static std::atomic<unsigned> counter{0};
    fs::path temp = path;
    temp += fmt::format(".{}-{}.tmp", gf_processId(), counter.fetch_add(1));
    return temp;
}

namespace {

// "<digits>-<digits>.tmp": the part gf_tempPathBeside adds after the name and a dot.
bool lf_tempSuffix(std::string_view rest) {
    constexpr std::string_view kTmp = ".tmp";
    if (rest.size() <= kTmp.size() || rest.substr(rest.size() - kTmp.size()) != kTmp) return false;
    rest.remove_suffix(kTmp.size());
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size()) return false;
    for (size_t i = 0; i < rest.size(); ++i)
        if (i != dash && (rest[i] < '0' || rest[i] > '9')) return false;
    return true;
}

}  // namespace

int gf_removeStaleTempFiles(const fs::path& path) noexcept {
    int removed = 0;
    try {
        const std::string prefix = gf_pathToUtf8(path.filename()) + ".";
        const std::string own = fmt::format("{}{}-", prefix, gf_processId());
        std::error_code error;
        const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            const std::string name = gf_pathToUtf8(it->path().filename());
            if (name.rfind(prefix, 0) != 0 || name.rfind(own, 0) == 0) continue;
            if (!lf_tempSuffix(std::string_view(name).substr(prefix.size()))) continue;
            std::error_code ignored;
            if (fs::remove(it->path(), ignored)) ++removed;
        }
    } catch (...) {
    }
    return removed;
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
