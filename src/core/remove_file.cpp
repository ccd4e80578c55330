#include "core/remove_file.h"

#include <system_error>

#include <fmt/format.h>

#include "core/log.h"
#include "core/paths.h"

namespace vorn {

namespace fs = std::filesystem;

void gf_removeFile(const fs::path& path) noexcept {
    try {
        // remove() reports a missing path as false without an error.
        std::error_code ec;
        if (fs::remove(path, ec) || !ec) return;
        gf_logMarked(fmt::format("Warning: could not remove {}, errorcode: {}", gf_pathToUtf8(path), ec.message()));
    } catch (...) {
        // Logging failed (out of memory): the removal itself was already tried.
    }
}

}  // namespace vorn
