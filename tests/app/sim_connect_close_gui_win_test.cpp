// The close click while the program is connecting to a simulator that never
// answers, over a busy pipe and over TCP: the program ends at once.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>

#include "core/paths.h"
#include "core/scoped_win.h"
#include "support/files.h"
#include "support/program_win.h"
#include "support/unanswering_listener_win.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::RunningProgram;

constexpr auto kStartTimeout = 20s;
constexpr auto kExitTimeout = 10s;
// What a user accepts between the close click and the program's end.
constexpr auto kCloseLimit = 2s;

// Starts the program with this SimConnect.cfg, waits until it tries to
// connect, clicks close and returns how long the program took to end.
std::chrono::steady_clock::duration closeWhileConnecting(const std::string& cfg) {
    const fs::path dir = test::programDir();
    test::writeFile(dir / "SimConnect.cfg", cfg);
    test::writeProgramSettings({{"SIM_INSTALL_PATH", gf_pathToUtf8(dir)}});
    RunningProgram program(test::hookedProgramExe(), dir);
    const HWND window = program.waitWindow(L"Corvane_P3D", kStartTimeout);
    EXPECT_NE(window, nullptr);
    EXPECT_TRUE(test::waitForLogLine(dir, "Waiting for Prepar3Dv5 ...", 1, kStartTimeout))
        << test::readFile(dir / "Log.txt");
    const auto clicked = std::chrono::steady_clock::now();
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.waitExit(kExitTimeout), std::optional<DWORD>(0)) << test::readFile(dir / "Log.txt");
    return std::chrono::steady_clock::now() - clicked;
}

TEST(SimConnectCloseGuiTest, CloseClickWhileThePipeIsBusyEndsTheProgram) {
    // The pipe's one instance is held by this test: the program waits for it.
    const wchar_t* path = L"\\\\.\\pipe\\CorvaneTest\\BusyProgram";
    const win::ScopedHandle server(
        CreateNamedPipeW(path, PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr));
    ASSERT_NE(server.get(), INVALID_HANDLE_VALUE);
    const win::ScopedHandle holder(
        CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_NE(holder.get(), INVALID_HANDLE_VALUE);
    EXPECT_LT(closeWhileConnecting("[SimConnect]\r\nProtocol=Pipe\r\nAddress=.\r\nPort=CorvaneTest\\BusyProgram\r\n"),
              kCloseLimit);
}

TEST(SimConnectCloseGuiTest, CloseClickWhileATcpConnectIsUnansweredEndsTheProgram) {
    const test::UnansweringListener listener;
    EXPECT_LT(closeWhileConnecting("[SimConnect]\r\nProtocol=IPv4\r\nAddress=127.0.0.1\r\nPort=" + listener.port() +
                                   "\r\n"),
              kCloseLimit);
}

}  // namespace
}  // namespace vorn
