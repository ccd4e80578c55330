#include "core/file_replace.h"

#include <atomic>
#include <cstdio>
#include <fstream>

#include <fmt/format.h>

#include "core/process_id.h"

namespace vorn {

namespace fs = std::filesystem;

fs::path gf_tempPathBeside(const fs::path& path) {
    static std::atomic<unsigned> counter{0};
    fs::path temp = path;
    temp += fmt::format(".{}-{}.tmp", gf_processId(), counter.fetch_add(1));
    return temp;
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

}  // namespace vorn
