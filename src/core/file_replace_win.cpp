#include <windows.h>

#include "core/file_replace.h"
#include "core/process_id.h"
#include "core/scoped_win.h"

namespace vorn {

namespace fs = std::filesystem;

namespace {
// A replace that finds the target busy is tried this often, this far apart.
constexpr int kReplaceAttempts = 10;
constexpr DWORD kReplaceRetryMs = 20;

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
    // A reader that has the target open for a moment (a virus scanner, an editor,
    // a second look by the user) makes the replace fail; it is tried again shortly.
    for (int attempt = 1;; ++attempt) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return;
        const DWORD error = GetLastError();
        const bool busy = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
        if (!busy || attempt >= kReplaceAttempts)
            throw fs::filesystem_error("rename", from, to,
                                       std::error_code(static_cast<int>(error), std::system_category()));
        Sleep(kReplaceRetryMs);
    }
}

}  // namespace vorn
