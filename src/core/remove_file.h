#pragma once
// Removal of a file whose failure is logged, not thrown.
#include <filesystem>

namespace vorn {

// Removes path when it exists. A failed removal logs (marked)
// "Warning: could not remove {}, errorcode: {}" with the system's message text.
void gf_removeFile(const std::filesystem::path& path) noexcept;

}  // namespace vorn
