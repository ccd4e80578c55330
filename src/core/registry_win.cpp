#include "core/registry_win.h"

#include <array>
#include <cstdint>
#include <utility>

namespace winreg {

namespace {

// HKEY_CLASSES_ROOT .. HKEY_DYN_DATA, HKEY_CURRENT_USER_LOCAL_SETTINGS,
// HKEY_PERFORMANCE_TEXT and HKEY_PERFORMANCE_NLSTEXT.
constexpr std::array<uint32_t, 9> kPredefinedKeys = {0x80000000, 0x80000001, 0x80000002, 0x80000003, 0x80000004,
                                                      0x80000005, 0x80000007, 0x80000050, 0x80000060};

}  // namespace

RegKey::RegKey(HKEY parent, const std::wstring& subKey, REGSAM access) {
    HKEY key = nullptr;
    const LONG result = RegOpenKeyExW(parent, subKey.c_str(), 0, access, &key);
    if (result != ERROR_SUCCESS) throw RegException(result, "RegOpenKeyExW failed.");
    key_ = key;
}

RegKey::RegKey(RegKey&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}

RegKey& RegKey::operator=(RegKey&& other) noexcept {
    if (this != &other) {
        close();
        key_ = std::exchange(other.key_, nullptr);
    }
    return *this;
}

bool RegKey::isPredefined(HKEY key) noexcept {
    for (const uint32_t value : kPredefinedKeys) {
        // The predefined handles are 32-bit values, sign-extended like HKEY_LOCAL_MACHINE.
        if (key == reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(value)))) return true;
    }
    return false;
}

void RegKey::close() noexcept {
    if (key_ != nullptr && !isPredefined(key_)) RegCloseKey(key_);
    key_ = nullptr;
}

}  // namespace winreg
