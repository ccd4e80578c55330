#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <memory>

#include "core/program_data_path.h"

namespace vorn {

namespace {

struct CoTaskMemDeleter {
    void operator()(wchar_t* text) const noexcept { CoTaskMemFree(text); }
};

}  // namespace

std::optional<std::filesystem::path> lf_queryProgramDataPath() {
    wchar_t* raw = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &raw);
    std::unique_ptr<wchar_t, CoTaskMemDeleter> owned(raw);  // freed even when the call failed
    if (FAILED(result) || !owned) return std::nullopt;
    return std::filesystem::path(owned.get());
}

}  // namespace vorn
