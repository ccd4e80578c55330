#pragma once
// Starting the built program under test (Windows build only).
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorn::test {

// A path of the build machine as Windows sees it under Wine (Z: is /).
std::wstring winPath(const std::filesystem::path& unixPath);
// The built Corvane_P3D.exe.
std::wstring programExe();
// The same program with test-only messages (tools/hooked_program).
std::wstring hookedProgramExe();
// WM_APP+16 to the hooked program: enter the current folder as install path.
inline constexpr UINT kMsgTestEnterInstallPath = WM_APP + 16;
// WM_APP+17: log "Test: second {secondCount} sim light {0|1}".
inline constexpr UINT kMsgTestLogLoopState = WM_APP + 17;
// WM_APP+18: log "Test: link light {0|1} version {text}".
inline constexpr UINT kMsgTestLogLinkState = WM_APP + 18;
// WM_APP+19: log "Test: status line {text}".
inline constexpr UINT kMsgTestLogStatusLine = WM_APP + 19;
// WM_APP+20: log "Test: park airport {code} stands {n} max park {n} texts {text1}|{text2}".
inline constexpr UINT kMsgTestLogParkAirport = WM_APP + 20;
// WM_APP+21: log "Test: panel {text}|{text}|..." (the panel's texts) and
// "Test: labels {text}|..." (the texts beside the options).
inline constexpr UINT kMsgTestLogPanel = WM_APP + 21;

// The hooked program's download switches (environment variables it reads at
// its start, tools/hooked_program/test_hooks_win.cpp): the server it asks
// ("https://127.0.0.1:<port>/downloads/"), with the main loop's short limits
// for every download unless the second is "1", and the only CA it trusts.
inline constexpr const char* kDownloadBaseVariable = "CORVANE_DOWNLOAD_BASE_URL";
inline constexpr const char* kDownloadProgramLimitsVariable = "CORVANE_DOWNLOAD_PROGRAM_LIMITS";
inline constexpr const char* kDownloadCaFileVariable = "CORVANE_DOWNLOAD_CA_FILE";

// A fresh folder that the program accepts as its own (it holds "docs"), with
// the test database in input\dbase.enc, the test airports list in
// input\airports_p3d.xml and a scanned result in output\LiveriesScanned.xml
// (six liveries, one of each size category).
std::filesystem::path programDir();
// The program's data folder under AppData and its settings file.
std::filesystem::path programDataFolder();
// RealTraffic's RealTraffic.jar under AppData: while it exists the program
// counts RealTraffic as installed.
std::filesystem::path realTrafficJar();
// SimConnect.cfg in the program folder: the simulator on this loopback IPv4 port.
void writeSimConnectCfg(const std::filesystem::path& dir, uint16_t port);
// Writes the program's parameters.xml with these entries (name, value) and,
// unless they name SCAN_LIVERIES, with the liveries scan switched off.
void writeProgramSettings(std::vector<std::pair<std::string, std::string>> entries);
// How often a line stands in the folder's Log.txt.
int countLogLines(const std::filesystem::path& dir, const std::string& line);
// Waits until the line stands at least count times in the folder's Log.txt.
bool waitForLogLine(const std::filesystem::path& dir, const std::string& line, int count,
                    std::chrono::milliseconds timeout);
// The lines of the folder's Log.txt that contain the fragment.
std::vector<std::string> logLinesWith(const std::filesystem::path& dir, const std::string& fragment);
// Waits until a line of the folder's Log.txt contains the fragment.
bool waitForLogWith(const std::filesystem::path& dir, const std::string& fragment,
                    std::chrono::milliseconds timeout);

// A started copy of the program; killed in the destructor if still running.
// Started suspended, none of its code runs before resume() (its process id
// is known by then).
class RunningProgram {
public:
    RunningProgram(const std::wstring& exe, const std::filesystem::path& workDir, const std::wstring& args = {},
                   bool suspended = false);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool started() const { return process_ != nullptr; }
    DWORD pid() const { return pid_; }
    // Lets a program started suspended run.
    void resume();
    // The exit code once the program ended within the timeout.
    std::optional<DWORD> waitExit(std::chrono::milliseconds timeout);
    // The program's top-level window of the given class, once shown.
    HWND waitWindow(const wchar_t* className, std::chrono::milliseconds timeout);

private:
    HANDLE process_ = nullptr;
    HANDLE thread_ = nullptr;  // while suspended
    DWORD pid_ = 0;
};

}  // namespace vorn::test
