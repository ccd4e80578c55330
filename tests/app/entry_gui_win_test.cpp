// The program's entry, run as a whole process: single instance, log
// generations, the data folder and the close button.
#include <windows.h>

#include <gtest/gtest.h>

#include <regex>

#include "core/paths.h"
#include "support/files.h"
#include "support/program_win.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::readFile;
using test::RunningProgram;

constexpr auto kStartTimeout = 20s;
constexpr auto kExitTimeout = 10s;
const std::regex kBanner(R"(^\w{3} \w{3} \d\d \d\d:\d\d:\d\d \d{4} \(utc\) Corvane_P3D version \d+\.\d+\.\d+ for Prepar3D v5/v6\r?$)");

std::string firstLine(const fs::path& file) {
    const std::string text = readFile(file);
    return text.substr(0, text.find('\n'));
}

// Starts the program, waits for its window, closes it and returns its exit code.
DWORD runAndClose(const fs::path& dir) {
    RunningProgram program(test::hookedProgramExe(), dir);
    EXPECT_TRUE(program.started());
    const HWND window = program.waitWindow(L"Corvane_P3D", kStartTimeout);
    EXPECT_NE(window, nullptr);
    if (window) PostMessageW(window, WM_CLOSE, 0, 0);
    return program.waitExit(kExitTimeout).value_or(0xDEAD);
}

// A program folder whose run needs nothing from the user.
fs::path readyProgramDir() {
    const fs::path dir = test::programDir();
    test::writeProgramSettings({{"SIM_INSTALL_PATH", gf_pathToUtf8(dir)}});
    return dir;
}

TEST(EntryTest, SecondInstanceExitsAtOnceAndLeavesTheLogAlone) {
    const fs::path dir = readyProgramDir();
    RunningProgram first(test::hookedProgramExe(), dir);
    const HWND window = first.waitWindow(L"Corvane_P3D", kStartTimeout);
    ASSERT_NE(window, nullptr);
    RECT rect{};
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.right - rect.left, 880);
    EXPECT_EQ(rect.bottom - rect.top, 516);
    // The run now waits for the simulator, which is not there.
    ASSERT_TRUE(test::waitForLogLine(dir, "RealTraffic not detected at this PC", 1, kStartTimeout));
    const std::string logBefore = readFile(dir / "Log.txt");

    RunningProgram second(test::hookedProgramExe(), dir);
    EXPECT_EQ(second.waitExit(kExitTimeout), std::optional<DWORD>(0xFFFFFFFF));
    // The first copy's log is neither backed up nor begun again; the first
    // copy itself may have gone on writing.
    const std::string logAfter = readFile(dir / "Log.txt");
    EXPECT_EQ(logAfter.substr(0, logBefore.size()), logBefore);
    EXPECT_EQ(logAfter.find("(utc) Corvane_P3D version", logBefore.size()), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "Log0.txt"));

    // Two clicks on the close button: the second changes nothing.
    PostMessageW(window, WM_CLOSE, 0, 0);
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(first.waitExit(kExitTimeout), std::optional<DWORD>(0));
    const std::string log = readFile(dir / "Log.txt");
    EXPECT_NE(log.find("Exiting: USER CLOSED SIM\r\n"), std::string::npos) << log;
}

TEST(EntryTest, ThreeRunsKeepThreeLogGenerationsWithBanners) {
    const fs::path dir = readyProgramDir();
    for (int run = 0; run < 3; ++run) EXPECT_EQ(runAndClose(dir), 0u);
    for (const char* name : {"Log.txt", "Log0.txt", "Log00.txt"}) {
        ASSERT_TRUE(fs::exists(dir / name)) << name;
        EXPECT_TRUE(std::regex_match(firstLine(dir / name), kBanner)) << name << ": " << firstLine(dir / name);
    }
}

TEST(EntryTest, CreatesTheDataFolderWhenMissing) {
    const fs::path dataFolder = test::programDataFolder();
    ASSERT_FALSE(dataFolder.empty());
    std::error_code ec;
    fs::remove_all(dataFolder, ec);
    EXPECT_EQ(runAndClose(test::freshDir()), 0u);
    EXPECT_TRUE(fs::is_directory(dataFolder));
}

}  // namespace
}  // namespace vorn
