#include <windows.h>
#include <shlobj.h>

#include "core/paths.h"

namespace vorn {

std::optional<std::filesystem::path> lf_queryAppDataPath() {
    wchar_t buffer[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, buffer))) return std::nullopt;
    // Straight from UTF-16, so that a user name with any letters works.
    return std::filesystem::path(buffer);
}

}  // namespace vorn
