#include "support/registry_win.h"

namespace vorn::test {

namespace {
constexpr wchar_t kScratchParent[] = L"Software\\Corvane tests";
}

ScratchRegistryRoot::ScratchRegistryRoot(HKEY root, const std::wstring& name)
    : root_(root), path_(std::wstring(kScratchParent) + L"\\" + name + L"-" + std::to_wstring(GetCurrentProcessId())) {
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
    HKEY scratch = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &scratch,
                        nullptr) != ERROR_SUCCESS)
        return;
    scratch_ = winreg::RegKey(scratch);
    active_ = RegOverridePredefKey(root_, scratch_.get()) == ERROR_SUCCESS;
}

ScratchRegistryRoot::~ScratchRegistryRoot() {
    if (active_) RegOverridePredefKey(root_, nullptr);
    scratch_.close();
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, kScratchParent);  // only when no other run uses it
}

bool ScratchRegistryRoot::holds(const std::wstring& subKey) const {
    // The scratch key's handle is not mapped, whatever the root now stands for.
    try {
        const winreg::RegKey key(scratch_.get(), subKey, KEY_READ);
        return true;
    } catch (const winreg::RegException&) {
        return false;
    }
}

bool ScratchRegistryRoot::setString(HKEY root, const std::wstring& subKey, const wchar_t* name,
                                    const std::wstring& value) {
    HKEY created = nullptr;
    if (RegCreateKeyExW(root, subKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &created, nullptr) != ERROR_SUCCESS)
        return false;
    const winreg::RegKey key(created);
    const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    return RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes) ==
           ERROR_SUCCESS;
}

}  // namespace vorn::test
