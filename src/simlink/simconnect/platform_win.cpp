// The Windows platform of the client library: SimConnect.cfg through the
// private-profile functions, the known folders, the registry ports, and the
// pipe and socket transports.
#include <windows.h>
#include <shlobj.h>

#include <array>
#include <vector>

#include "core/log.h"
#include "core/utf.h"
#include "simlink/simconnect/pipe_transport_win.h"
#include "simlink/simconnect/socket_transport_win.h"
#include "simlink/simconnect/transport.h"

namespace vorn {
namespace {

constexpr const wchar_t* kCfgFileName = L"SimConnect.cfg";
// A value longer than this, less its terminating NUL, comes back cut short by
// GetPrivateProfileStringW.
constexpr DWORD kCfgValueBufferChars = 2048;
// Room for a section's entries; only whether any came back is used.
constexpr DWORD kCfgSectionBufferChars = 32768;
constexpr const wchar_t* kPortsKey = L"SOFTWARE\\Lockheed Martin\\Prepar3D v5";
// Room for ten UTF-16 units of the port value, NUL included; a longer value makes the query fail
// and the port read as empty.
constexpr DWORD kPortValueBufferBytes = 20;

// Owns an opened registry key and closes it on destruction; out() hands its slot to RegOpenKeyExW.
class ScopedRegKey {
public:
    ScopedRegKey() = default;
    ScopedRegKey(const ScopedRegKey&) = delete;
    ScopedRegKey& operator=(const ScopedRegKey&) = delete;
    ~ScopedRegKey() {
        if (key_) ::RegCloseKey(key_);
    }
    HKEY* out() { return &key_; }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

// Owns a string allocated by the shell and frees it with CoTaskMemFree on destruction, also when
// the call that filled it failed.
class CoTaskString {
public:
    CoTaskString() = default;
    CoTaskString(const CoTaskString&) = delete;
    CoTaskString& operator=(const CoTaskString&) = delete;
    ~CoTaskString() { ::CoTaskMemFree(text_); }
    PWSTR* out() { return &text_; }
    const wchar_t* get() const { return text_; }

private:
    PWSTR text_ = nullptr;
};

// Gives an empty path when the folder can't be resolved, so callers can skip it.
std::filesystem::path lf_knownFolder(REFKNOWNFOLDERID id) {
    CoTaskString path;
    if (FAILED(::SHGetKnownFolderPath(id, 0, nullptr, path.out())) || path.get() == nullptr) return {};
    return std::filesystem::path(path.get());
}

class WindowsEnvironment final : public SimConnectEnvironment {
public:
    // Lists the candidate config paths in this order: public documents, the user's documents, then
    // the current directory; a folder that can't be found is left out.
    std::vector<std::filesystem::path> cfgFiles() const override {
        std::vector<std::filesystem::path> files;
        for (const auto& folder : {lf_knownFolder(FOLDERID_PublicDocuments), lf_knownFolder(FOLDERID_Documents)}) {
            if (!folder.empty()) files.push_back(folder / kCfgFileName);
        }
        std::array<wchar_t, MAX_PATH + 1> current{};
        const DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(current.size()), current.data());
        // GetCurrentDirectoryW returns 0 on failure and the needed size when the buffer is too
        // small, so only a length below the buffer size is a complete path.
        if (length > 0 && length < current.size()) {
            files.push_back(std::filesystem::path(std::wstring(current.data(), length)) / kCfgFileName);
        }
        return files;
    }

    bool sectionHasEntries(const std::filesystem::path& file, const std::string& section) const override {
        std::vector<wchar_t> buffer(kCfgSectionBufferChars);
        const std::wstring sectionW = gf_utf8ToUtf16(section);
        // The count of characters copied is 0 when the file or section is missing or the section
        // has no entries, so all of these read as false.
        const DWORD length = ::GetPrivateProfileSectionW(sectionW.c_str(), buffer.data(),
                                                         static_cast<DWORD>(buffer.size()), file.c_str());
        return length > 0;
    }

    std::string readValue(const std::filesystem::path& file, const std::string& section,
                          const std::string& key) const override {
        std::vector<wchar_t> buffer(kCfgValueBufferChars);
        const std::wstring sectionW = gf_utf8ToUtf16(section);
        const std::wstring keyW = gf_utf8ToUtf16(key);
        // The empty default makes a missing key or file read as an empty string.
        const DWORD length = ::GetPrivateProfileStringW(sectionW.c_str(), keyW.c_str(), L"", buffer.data(),
                                                        static_cast<DWORD>(buffer.size()), file.c_str());
        // Text that isn't valid UTF-16 is logged and read as empty instead of throwing to the
        // caller.
        try {
            return gf_utf16ToUtf8(std::wstring_view(buffer.data(), length));
        } catch (const std::exception&) {
            gf_logMarkedF("SimConnect: value of {} in {} is no valid text", key, gf_utf16ToUtf8(file.wstring()));
            return {};
        }
    }

    // The simulator's TCP port of one family from the registry.
    std::string registryPort(bool ipv6) const override { return lf_readSimConnectPorts(ipv6); }

private:
    static std::string lf_readSimConnectPorts(bool ipv6) {
        ScopedRegKey key;
        // The ports are read from the current user's hive; a missing key gives an empty port.
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, kPortsKey, 0, KEY_READ, key.out()) != ERROR_SUCCESS) return {};
        // One element more than the byte limit fills, so the array stays NUL-terminated even when
        // the stored value has no NUL.
        std::array<wchar_t, kPortValueBufferBytes / sizeof(wchar_t) + 1> value{};
        DWORD type = 0;
        DWORD size = kPortValueBufferBytes;
        const wchar_t* name = ipv6 ? L"SimConnect_Port_IPv6" : L"SimConnect_Port_IPv4";
        // A value of another type, or one over the byte limit, reads as empty.
        if (::RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) !=
                ERROR_SUCCESS ||
            type != REG_SZ) {
            return {};
        }
        // size is in bytes: a stored "500" with its NUL is 8 bytes, so 4 units, and cutting at the
        // NUL below leaves "500".
        const size_t chars = std::min<size_t>(size / sizeof(wchar_t), kPortValueBufferBytes / sizeof(wchar_t));
        std::wstring text(value.data(), chars);
        if (const auto nul = text.find(L'\0'); nul != std::wstring::npos) text.resize(nul);
        try {
            return gf_utf16ToUtf8(text);
        } catch (const std::exception&) {
            return {};
        }
    }
};

class WindowsPlatform final : public SimConnectPlatform {
public:
    const SimConnectEnvironment& environment() override { return environment_; }

    std::shared_ptr<Transport> openTransport(const ConnectAttempt& attempt, const SimConnectCfg& cfg,
                                             std::shared_ptr<TransportSink> sink,
                                             const std::stop_token& stop) override {
        // Pipe attempts use the pipe transport; both socket kinds share one call, told apart by
        // the IPv6 flag.
        switch (attempt.kind) {
            case TransportKind::Pipe:
                return gf_openPipeTransport(attempt.address, attempt.port, cfg.maxReceiveSize, std::move(sink), stop);
            case TransportKind::IPv6:
            case TransportKind::IPv4:
                return gf_openSocketTransport(attempt.kind == TransportKind::IPv6, attempt.address, attempt.port,
                                              cfg.maxReceiveSize, cfg.disableNagle, std::move(sink), stop);
        }
        // Reached only for a kind outside the enumeration's listed values.
        return nullptr;
    }

    std::function<void()> notifier(void* window, uint32_t message, void* event) override {
        // With neither a window nor an event there is nothing to signal, so no notifier is made.
        if (window == nullptr && event == nullptr) return {};
        // The raw handles are captured, not owned, so they must stay valid while the notifier can
        // be called; the posted message carries 0 in both parameters.
        return [window, message, event] {
            if (window) ::PostMessageW(static_cast<HWND>(window), message, 0, 0);
            if (event) ::SetEvent(static_cast<HANDLE>(event));
        };
    }

private:
    WindowsEnvironment environment_;
};

}  // namespace

// One process-wide instance, built on the first call.
SimConnectPlatform& gf_defaultSimConnectPlatform() {
    static WindowsPlatform platform;
    return platform;
}

}  // namespace vorn
