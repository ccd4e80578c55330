/*
 * POSIX forms of the platform calls: the process id from getpid, fsync through a fresh write
 * descriptor, copy_file with overwrite_existing, and rename, which replaces the target in one step
 * on one file system.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "core/file_replace.h"
#include "core/process_id.h"

namespace vorn {

namespace fs = std::filesystem;

unsigned long gf_processId() noexcept { return static_cast<unsigned long>(getpid()); }

void gf_flushFileToDisk(const fs::path& path) noexcept {
    const int fd = ::open(path.c_str(), O_WRONLY);
    // A file that cannot be opened is silently not flushed.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void gf_copyFileReplace(const fs::path& from, const fs::path& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

void gf_replaceFile(const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        throw fs::filesystem_error("rename", from, to, std::error_code(errno, std::generic_category()));
}

}  // namespace vorn
