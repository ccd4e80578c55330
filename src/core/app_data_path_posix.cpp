#include <cstdlib>

#include "core/paths.h"

namespace vorn {

// The portable build has no shell folders: $APPDATA when set, else nothing.
std::filesystem::path gf_getAppDataPath() {
    const char* appData = std::getenv("APPDATA");
    return appData && *appData ? std::filesystem::path(appData) : std::filesystem::path();
}

}  // namespace vorn
