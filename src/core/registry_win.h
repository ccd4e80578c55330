#pragma once
// A small registry wrapper: the error type of failed registry calls and the
// owner of one open key.
#include <windows.h>

#include <string>
#include <system_error>

namespace winreg {

// A failed registry call: the Windows error code in the system category and
// a message naming the call.
class RegException : public std::system_error {
public:
    RegException(LONG errorCode, const std::string& message)
        : std::system_error(static_cast<int>(errorCode), std::system_category(), message) {}
};

// Owns one open registry key and closes it when destroyed. A predefined root
// key (HKEY_LOCAL_MACHINE and its kin) may be held but is never closed.
class RegKey {
public:
    RegKey() noexcept = default;
    // Takes ownership of an open key.
    explicit RegKey(HKEY key) noexcept : key_(key) {}
    // Opens parent\subKey with the given access; throws RegException
    // "RegOpenKeyExW failed." with the error code.
    RegKey(HKEY parent, const std::wstring& subKey, REGSAM access);
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    RegKey(RegKey&& other) noexcept;
    RegKey& operator=(RegKey&& other) noexcept;
    ~RegKey() { close(); }

    // Closes the key unless it is a predefined root key, then holds nothing.
    void close() noexcept;
    HKEY get() const noexcept { return key_; }
    bool valid() const noexcept { return key_ != nullptr; }

    // True for the handle values of the predefined root keys.
    static bool isPredefined(HKEY key) noexcept;

private:
    HKEY key_ = nullptr;
};

}  // namespace winreg
