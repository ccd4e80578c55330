#pragma once
// A private stand-in for a predefined registry root (HKEY_LOCAL_MACHINE,
// HKEY_CURRENT_USER) while a test runs: the root is mapped, for this process
// only, to a fresh key below HKEY_CURRENT_USER, so that the keys a test writes
// never reach the Wine prefix's own registry or other processes.
#include <windows.h>

#include <string>

#include "core/registry_win.h"

namespace vorn::test {

class ScratchRegistryRoot {
public:
    // Maps root to a fresh scratch key named after name.
    ScratchRegistryRoot(HKEY root, const std::wstring& name);
    // Restores the root and removes the scratch key with everything below it.
    ~ScratchRegistryRoot();
    ScratchRegistryRoot(const ScratchRegistryRoot&) = delete;
    ScratchRegistryRoot& operator=(const ScratchRegistryRoot&) = delete;

    // Whether the mapping is in place.
    bool active() const { return active_; }
    // Whether subKey exists below the scratch key, looked up without the mapping.
    bool holds(const std::wstring& subKey) const;
    // Creates (or opens) subKey below the mapped root and sets a REG_SZ value.
    static bool setString(HKEY root, const std::wstring& subKey, const wchar_t* name, const std::wstring& value);

private:
    HKEY root_;
    std::wstring path_;
    winreg::RegKey scratch_;
    bool active_ = false;
};

}  // namespace vorn::test
