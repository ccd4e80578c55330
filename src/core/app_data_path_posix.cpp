#include <cstdlib>

#include "core/paths.h"

namespace vorn {

// The portable build has no shell folders: $APPDATA when set, else nothing.
std::optional<std::filesystem::path> lf_queryAppDataPath() {
    const char* appData = std::getenv("APPDATA");
    if (appData == nullptr || *appData == '\0') return std::nullopt;
    return gf_pathFromUtf8(appData);
}

}  // namespace vorn
