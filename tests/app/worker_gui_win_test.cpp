// Worker runs of the whole program: the start-up from the wrong folder, a
// restart for new settings, and the restart after a missing install path.
#include <windows.h>

#include <gtest/gtest.h>

#include "core/paths.h"
#include "support/files.h"
#include "support/program_win.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::countLogLines;
using test::RunningProgram;
using test::waitForLogLine;

constexpr auto kStartTimeout = 20s;
constexpr auto kStepTimeout = 20s;
constexpr auto kExitTimeout = 10s;
const std::string kNotDetected = "RealTraffic not detected at this PC";

// Gives up with a readable log when the line does not come.
#define ASSERT_LOG_LINE(dir, line, count) \
    ASSERT_TRUE(waitForLogLine(dir, line, count, kStepTimeout)) << test::readFile((dir) / "Log.txt")

// Starts the program in the folder: the error stays until the user closes it.
void expectErrorUntilClosed(const fs::path& dir, const std::string& errorLine) {
    RunningProgram program(test::hookedProgramExe(), dir);
    const HWND window = program.waitWindow(L"Corvane_P3D", kStartTimeout);
    ASSERT_NE(window, nullptr);
    ASSERT_LOG_LINE(dir, errorLine, 1);
    EXPECT_EQ(program.waitExit(1500ms), std::nullopt);
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.waitExit(kExitTimeout), std::optional<DWORD>(0));
    EXPECT_EQ(countLogLines(dir, "Exiting: SYSTEM ERROR"), 1);
}

TEST(WorkerGuiTest, WrongFolderShowsTheErrorUntilClosed) {
    // A fresh folder without "docs".
    expectErrorUntilClosed(test::freshDir(), "Error 41: Corvane_P3D must be run from the Corvane_P3D folder!");
}

TEST(WorkerGuiTest, MissingDatabaseShowsTheErrorUntilClosed) {
    const fs::path dir = test::programDir();
    fs::remove(dir / dbaseEncPath);
    test::writeProgramSettings({{"SIM_INSTALL_PATH", gf_pathToUtf8(dir)}});
    expectErrorUntilClosed(dir, "Error input\\dbase.enc not available");
    EXPECT_FALSE(fs::exists(dir / dbaseXmlPath));
}

TEST(WorkerGuiTest, MissingAirportsListShowsTheErrorUntilClosed) {
    const fs::path dir = test::programDir();
    fs::remove(dir / airportsListPath);
    test::writeProgramSettings({{"SIM_INSTALL_PATH", gf_pathToUtf8(dir)}});
    expectErrorUntilClosed(dir, "Error 88: input\\airports_p3d.xml not loaded: File was not found");
}

TEST(WorkerGuiTest, NewSettingsRestartTheRunOnceWithoutVersionCheckAndDatabase) {
    const fs::path dir = test::programDir();
    test::writeProgramSettings({{"SIM_INSTALL_PATH", gf_pathToUtf8(dir)}});
    RunningProgram program(test::hookedProgramExe(), dir);
    const HWND window = program.waitWindow(L"Corvane_P3D", kStartTimeout);
    ASSERT_NE(window, nullptr);
    ASSERT_LOG_LINE(dir, kNotDetected, 1);

    PostMessageW(window, test::kMsgTestEnterInstallPath, 0, 0);
    ASSERT_LOG_LINE(dir, "Restarting after 3 seconds", 1);
    ASSERT_LOG_LINE(dir, kNotDetected, 2);  // the second start-up
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.waitExit(kExitTimeout), std::optional<DWORD>(0));

    EXPECT_EQ(countLogLines(dir, "Exiting: NEW SETTINGS"), 1);
    EXPECT_EQ(countLogLines(dir, "Exiting: USER CLOSED SIM"), 1);
    EXPECT_EQ(countLogLines(dir, "Checking the versions of the data files"), 1);
    EXPECT_EQ(countLogLines(dir, "Reading the aircraft database"), 1);
    EXPECT_EQ(countLogLines(dir, "   2 publishers"), 1);
    EXPECT_EQ(countLogLines(dir, "8 dbase records read"), 1);
    EXPECT_FALSE(fs::exists(dir / dbaseXmlPath));
    for (const std::string& line : test::splitLines(test::readFile(dir / "Log.txt")))
        EXPECT_EQ(line.rfind("Error ", 0), std::string::npos) << line;  // no sticky error
}

TEST(WorkerGuiTest, EnteredInstallPathRestartsAfterTheMissingPathError) {
    const fs::path dir = test::programDir();
    test::writeProgramSettings({});  // no install path, no simulator in the registry
    RunningProgram program(test::hookedProgramExe(), dir);
    const HWND window = program.waitWindow(L"Corvane_P3D", kStartTimeout);
    ASSERT_NE(window, nullptr);
    const std::string error = "Error 151: No P3D install path detected, type full Install Path above, and press Enter";
    ASSERT_LOG_LINE(dir, error, 1);

    PostMessageW(window, test::kMsgTestEnterInstallPath, 0, 0);  // no close click
    ASSERT_LOG_LINE(dir, "Restarting after 3 seconds", 1);
    ASSERT_LOG_LINE(dir, kNotDetected, 1);  // the second run found the path
    EXPECT_EQ(countLogLines(dir, error), 1);
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.waitExit(kExitTimeout), std::optional<DWORD>(0));
    EXPECT_EQ(countLogLines(dir, "Exiting: SYSTEM ERROR"), 1);
    EXPECT_EQ(countLogLines(dir, "Exiting: USER CLOSED SIM"), 1);
}

}  // namespace
}  // namespace vorn
