#include <windows.h>
#include <shlobj.h>

#include "core/paths.h"

namespace vorn {

std::filesystem::path gf_getAppDataPath() {
    wchar_t buffer[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, buffer))) return {};
    return std::filesystem::path(buffer);
}

}  // namespace vorn
