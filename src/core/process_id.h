#pragma once
#include <filesystem>

namespace vorn {

// The id of this process.
unsigned long gf_processId() noexcept;
// Forces a written file's data to disk (best effort; errors are ignored).
void gf_flushFileToDisk(const std::filesystem::path& path) noexcept;

}  // namespace vorn
