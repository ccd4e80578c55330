#include "support/program_win.h"

#include <shlobj.h>

#include <algorithm>
#include <thread>

#include "support/airports_sample.h"
#include "support/dbase_sample.h"
#include "support/files.h"
#include "support/settings_file.h"
#include "support/sim_link_fixture.h"

namespace vorn::test {

std::wstring winPath(const std::filesystem::path& unixPath) {
    std::wstring text = L"Z:" + unixPath.wstring();
    for (auto& c : text)
        if (c == L'/') c = L'\\';
    return text;
}

std::wstring programExe() {
    // CORVANE_BINARY_DIR is the build folder as the build machine sees it.
    std::filesystem::path exe = std::filesystem::path(CORVANE_BINARY_DIR) / "Corvane_P3D.exe";
    std::wstring text = exe.wstring();
    if (!text.empty() && text[0] == L'/') return winPath(exe);
    return text;
}

std::wstring hookedProgramExe() {
    std::wstring exe = programExe();
    return exe.replace(exe.rfind(L".exe"), 4, L"_hooked.exe");
}

std::filesystem::path programDir() {
    const std::filesystem::path dir = freshDir();
    std::filesystem::create_directory(dir / "docs");
    layDatabase(dir);
    layAirportsList(dir);
    // A scanned result, so that a start-up with the scan off has liveries:
    // one of every size category, so that no traffic switch is turned off.
    std::filesystem::create_directory(dir / "output");
    writeFile(dir / "output" / "LiveriesScanned.xml", R"(<?xml version="1.0"?>
<liveries>
	<liv airl="" type="C172" title="Test C172" />
	<liv airl="" type="EC35" title="Test EC135" atcid="D-HTST" />
	<liv airl="" type="F16" title="Test F-16" />
	<liv airl="BAW" type="A320" title="Test A320 BAW" />
	<liv airl="DLH" type="B744" title="Test B747 DLH" />
	<liv airl="PVT" type="C56X" title="Test Citation" />
</liveries>
)");
    return dir;
}

std::filesystem::path programDataFolder() {
    wchar_t appData[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData))) return {};
    return std::filesystem::path(appData) / L"Corvane_P3D";
}

std::filesystem::path realTrafficJar() {
    return programDataFolder().parent_path() / "InsideSystems" / "RealTraffic.jar";
}

void writeSimConnectCfg(const std::filesystem::path& dir, uint16_t port) {
    writeFile(dir / "SimConnect.cfg",
              "[SimConnect]\r\nProtocol=IPv4\r\nAddress=localhost\r\nPort=" + std::to_string(port) + "\r\n");
}

void writeProgramSettings(std::vector<std::pair<std::string, std::string>> entries) {
    const std::filesystem::path folder = programDataFolder();
    std::filesystem::create_directories(folder);
    // A bare prefix has no simulator liveries: unless the test asks for a
    // scan, the run reads the program folder's scanned result instead.
    const bool scanNamed = std::any_of(entries.begin(), entries.end(),
                                       [](const auto& entry) { return entry.first == "SCAN_LIVERIES"; });
    if (!scanNamed) entries.emplace_back("SCAN_LIVERIES", "false");
    writeFile(folder / "parameters.xml", parametersFileWith(entries));
}

int countLogLines(const std::filesystem::path& dir, const std::string& line) {
    std::string text;
    try {
        text = readFile(dir / "Log.txt");
    } catch (const std::exception&) {
        return 0;
    }
    int count = 0;
    for (const std::string& logLine : splitLines(text)) count += logLine == line ? 1 : 0;
    return count;
}

bool waitForLogLine(const std::filesystem::path& dir, const std::string& line, int count,
                    std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (countLogLines(dir, line) < count) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::vector<std::string> logLinesWith(const std::filesystem::path& dir, const std::string& fragment) {
    std::vector<std::string> lines;
    std::string text;
    try {
        text = readFile(dir / "Log.txt");
    } catch (const std::exception&) {
        return lines;
    }
    for (const std::string& line : splitLines(text))
        if (line.find(fragment) != std::string::npos) lines.push_back(line);
    return lines;
}

bool waitForLogWith(const std::filesystem::path& dir, const std::string& fragment,
                    std::chrono::milliseconds timeout) {
    return gf_waitUntil([&] { return !logLinesWith(dir, fragment).empty(); }, timeout);
}

RunningProgram::RunningProgram(const std::wstring& exe, const std::filesystem::path& workDir,
                               const std::wstring& args, bool suspended) {
    std::wstring commandLine = L"\"" + exe + L"\"" + (args.empty() ? L"" : L" " + args);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    const std::wstring dir = workDir.wstring();
    if (CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, suspended ? CREATE_SUSPENDED : 0,
                       nullptr, dir.c_str(), &si, &pi)) {
        if (suspended)
            thread_ = pi.hThread;
        else
            CloseHandle(pi.hThread);
        process_ = pi.hProcess;
        pid_ = pi.dwProcessId;
    }
}

void RunningProgram::resume() {
    if (!thread_) return;
    ResumeThread(thread_);
    CloseHandle(thread_);
    thread_ = nullptr;
}

RunningProgram::~RunningProgram() {
    if (thread_) CloseHandle(thread_);
    if (!process_) return;
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_, 99);
        WaitForSingleObject(process_, 5000);
    }
    CloseHandle(process_);
}

std::optional<DWORD> RunningProgram::waitExit(std::chrono::milliseconds timeout) {
    if (!process_ || WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
}

namespace {
struct WindowSearch {
    DWORD pid;
    const wchar_t* className;
    HWND found;
};
BOOL CALLBACK matchWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t cls[128] = {};
    GetClassNameW(window, cls, 128);
    if (pid == search->pid && std::wstring(cls) == search->className && IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}
}  // namespace

HWND RunningProgram::waitWindow(const wchar_t* className, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        WindowSearch search{pid_, className, nullptr};
        EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
        if (WaitForSingleObject(process_, 50) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
}

}  // namespace vorn::test
