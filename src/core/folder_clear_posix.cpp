#include "core/folder_clear.h"

namespace vorn {

// remove_all removes a symbolic link itself, never what it points to.
void gf_removeTreeNoFollow(const std::filesystem::path& path) { std::filesystem::remove_all(path); }

}  // namespace vorn
