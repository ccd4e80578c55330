#pragma once
// Starting the built program under test (Windows build only).
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace vorn::test {

// A path of the build machine as Windows sees it under Wine (Z: is /).
std::wstring winPath(const std::filesystem::path& unixPath);
// The built Corvane_P3D.exe.
std::wstring programExe();

// A started copy of the program; killed in the destructor if still running.
class RunningProgram {
public:
    RunningProgram(const std::wstring& exe, const std::filesystem::path& workDir, const std::wstring& args = {});
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool started() const { return process_ != nullptr; }
    DWORD pid() const { return pid_; }
    // The exit code once the program ended within the timeout.
    std::optional<DWORD> waitExit(std::chrono::milliseconds timeout);
    // The program's top-level window of the given class, once shown.
    HWND waitWindow(const wchar_t* className, std::chrono::milliseconds timeout);

private:
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
};

}  // namespace vorn::test
