#include <windows.h>

#include "core/file_replace.h"
#include "core/process_id.h"
#include "core/scoped_win.h"

namespace vorn {

namespace fs = std::filesystem;

namespace {
std::error_code lastError() { return {static_cast<int>(GetLastError()), std::system_category()}; }
}  // namespace

unsigned long gf_processId() noexcept { return GetCurrentProcessId(); }

void gf_flushFileToDisk(const fs::path& path) noexcept {
    win::ScopedFile file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.valid()) FlushFileBuffers(file.get());
}

void gf_copyFileReplace(const fs::path& from, const fs::path& to) {
    if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) throw fs::filesystem_error("copy_file", from, to, lastError());
}

void gf_replaceFile(const fs::path& from, const fs::path& to) {
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw fs::filesystem_error("rename", from, to, lastError());
}

}  // namespace vorn
