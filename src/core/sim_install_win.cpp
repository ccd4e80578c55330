#include <vector>

#include "core/registry_win.h"
#include "core/sim_install.h"

namespace vorn {

namespace {

constexpr wchar_t kSetupPathValue[] = L"SetupPath";

// A REG_SZ value of an open key, without its terminating null.
std::wstring lf_regGetString(HKEY key, const wchar_t* valueName) {
    DWORD size = 0;
    LONG result = RegGetValueW(key, nullptr, valueName, RRF_RT_REG_SZ, nullptr, nullptr, &size);
    if (result != ERROR_SUCCESS) throw winreg::RegException(result, "Cannot get size of string value: RegGetValueW failed.");
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    result = RegGetValueW(key, nullptr, valueName, RRF_RT_REG_SZ, nullptr, buffer.data(), &size);
    if (result != ERROR_SUCCESS) throw winreg::RegException(result, "Cannot get string value: RegGetValueW failed.");
    std::wstring text(buffer.data(), size / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
}

}  // namespace

bool gf_isSimInstalled(int version) noexcept {
    const std::wstring subKey = gf_simRegistryKey(version);
    // An empty key path would open HKEY_LOCAL_MACHINE itself.
    if (subKey.empty()) return false;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    winreg::RegKey owned(key);
    return true;
}

std::filesystem::path gf_readSimSetupPath(int version) noexcept {
    const std::wstring subKey = gf_simRegistryKey(version);
    if (subKey.empty()) return {};
    try {
        const winreg::RegKey key(HKEY_LOCAL_MACHINE, subKey, KEY_READ);
        // Straight from UTF-16 to a path, so that any letter survives.
        return std::filesystem::path(lf_regGetString(key.get(), kSetupPathValue));
    } catch (...) {
        // A missing key or value, a value of another type, or no memory.
        return {};
    }
}

}  // namespace vorn
