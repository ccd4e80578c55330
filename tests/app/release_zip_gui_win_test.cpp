// The zip a user downloads (tools/dist), unzipped into an empty folder by the
// fixture app/release_zip_unpack, in a Wine prefix where the program never
// ran: Corvane_P3D.exe starts, reads the database and the airports list it
// ships with, and asks for the simulator that this prefix lacks.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "core/version.h"
#include "support/files.h"
#include "support/program_win.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::RunningProgram;

constexpr auto kStartTimeout = 30s;
constexpr auto kExitTimeout = 10s;

// Where the fixture put the zip and what it unzipped.
fs::path releaseFolder() { return test::hostPath(CORVANE_BINARY_DIR "/release-zip"); }

TEST(ReleaseZipTest, TheUnzippedProgramStartsInAFreshPrefix) {
    const std::string version = gf_versionToString(programVersion);
    ASSERT_TRUE(fs::is_regular_file(releaseFolder() / ("Corvane_P3D-" + version + ".zip")))
        << "the zip is named after the version the program reports, " << version;
    const fs::path dir = releaseFolder() / "unzipped" / "Corvane_P3D";
    for (const char* shipped : {"Corvane_P3D.exe", "docs/USER-GUIDE.md", "docs/main-window.png",
                                "docs/DATA-LICENCES.txt", "input/dbase.enc", "input/airports_p3d.xml"})
        EXPECT_TRUE(fs::is_regular_file(dir / shipped)) << shipped;
    // Nothing of an earlier run: no settings, no RealTraffic.
    std::error_code ec;
    fs::remove_all(test::programDataFolder(), ec);
    fs::remove(test::realTrafficJar(), ec);

    std::wstring exe = (dir / "Corvane_P3D.exe").wstring();
    std::replace(exe.begin(), exe.end(), L'/', L'\\');
    RunningProgram program(exe, dir);
    ASSERT_TRUE(program.started());
    const HWND window = program.waitWindow(L"Corvane_P3D", kStartTimeout);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(test::waitForLogWith(dir, "Corvane_P3D version " + version + " for Prepar3D v5/v6", kStartTimeout));
    // The shipped database and airports list were read: the start-up got as
    // far as looking for the simulator.
    EXPECT_TRUE(test::waitForLogWith(dir, "Error 151: No P3D install path detected", kStartTimeout))
        << test::readFile(dir / "Log.txt");
    EXPECT_TRUE(fs::is_regular_file(test::programDataFolder() / "parameters.xml"));

    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.waitExit(kExitTimeout), std::optional<DWORD>(0));
}

}  // namespace
}  // namespace vorn
