// The program's start-up with scanned liveries and the scan switched off:
// the liveries are read and the panel shows their number.
#include <windows.h>

#include <gtest/gtest.h>

#include "core/paths.h"
#include "support/files.h"
#include "support/program_win.h"
#include "support/window_driver_win.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::RunningProgram;

constexpr auto kStartTimeout = 20s;
constexpr auto kStepTimeout = 20s;
constexpr auto kExitTimeout = 10s;
// Where the panel writes "# liveries: {}" (green) or "# liveries: ..." (red).
constexpr RECT kLiveryCountText{5, 86, 135, 110};
constexpr COLORREF kCountGreen = RGB(50, 205, 50);
constexpr COLORREF kNoCountRed = RGB(255, 0, 0);
constexpr int kTextTolerance = 40;
// Sampled pixels of a painted text; the text covers well over this many.
constexpr int kTextPixels = 15;

TEST(LiveriesGuiTest, ScannedLiveriesAreReadAndCountedInThePanel) {
    const fs::path dir = test::programDir();
    fs::create_directories(dir / "output");
    test::writeFile(dir / "output" / "LiveriesScanned.xml",
                    test::readFile(test::winPath(fs::path(CORVANE_SOURCE_DIR) / "tests" / "aircraft" / "fixtures" /
                                                 "LiveriesScanned.xml")));
    test::writeProgramSettings({{"SIM_INSTALL_PATH", gf_pathToUtf8(dir)}, {"SCAN_LIVERIES", "false"}});

    RunningProgram program(test::hookedProgramExe(), dir);
    const HWND window = program.waitWindow(L"Corvane_P3D", kStartTimeout);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(test::waitForLogLine(dir, "7 liveries read from output\\LiveriesScanned.xml", 1, kStepTimeout))
        << test::readFile(dir / "Log.txt");
    EXPECT_TRUE(test::waitForLogLine(dir, "5 airlines, 5 pax aircraft models and 1 cargo aircraft models", 1,
                                     kStepTimeout))
        << test::readFile(dir / "Log.txt");
    EXPECT_EQ(test::countLogLines(dir, "5 airlines, 5 pax aircraft models and 1 cargo aircraft models"), 1);
    EXPECT_TRUE(test::waitUntil(
        [&] { return test::countScreenPixels(window, kLiveryCountText, kCountGreen, kTextTolerance) > kTextPixels; },
        kStepTimeout));
    EXPECT_LT(test::countScreenPixels(window, kLiveryCountText, kNoCountRed, kTextTolerance), kTextPixels);

    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.waitExit(kExitTimeout), std::optional<DWORD>(0));
}

}  // namespace
}  // namespace vorn
