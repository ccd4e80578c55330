// The program started again after a run that was killed while its add-on
// airport scan wrote park files: the killed run's temporary files are in the
// link folder and beside the program's other files, named as that run named
// them (with the process id the new run gets, as under Wine every fresh
// start gets the same one). The new run's scan leaves no temporary file and
// keeps every file of the user's.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bgl_writer.h"
#include "core/paths.h"
#include "support/files.h"
#include "support/program_win.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kStartTimeout = 20s;
constexpr auto kScanTimeout = 30s;
constexpr auto kExitTimeout = 10s;

const std::string kUsersParkFile = "<parkpositions>the user's own</parkpositions>\n";

void lf_writeAirport(const fs::path& file, const std::string& code, double latitude) {
    bglw::Airport airport;
    airport.code = code;
    airport.names = {code + " Field"};
    airport.latitude = latitude;
    airport.longitude = -94.0;
    for (uint32_t number = 1; number <= 3; ++number) {
        bglw::Parking parking;
        parking.number = number;
        parking.latitude = latitude + 0.001 * number;
        parking.longitude = -94.0;
        airport.parking.push_back(parking);
    }
    ASSERT_TRUE(bglw::writeBglFile(bglw::oneAirport(airport), file));
}

std::set<std::string> lf_names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(gf_pathToUtf8(entry.path().filename()));
    return names;
}

TEST(KilledScanGuiTest, TheNextRunLeavesNoTemporaryFileAndKeepsTheUsersFiles) {
    const fs::path dir = test::programDir();
    const fs::path scenery = dir / "addon";
    fs::create_directories(scenery);
    ASSERT_NO_FATAL_FAILURE(lf_writeAirport(scenery / "KMYV.bgl", "KMYV", 37.5));
    ASSERT_NO_FATAL_FAILURE(lf_writeAirport(scenery / "KSTJ.bgl", "KSTJ", 39.7));
    test::writeProgramSettings({{"SIM_INSTALL_PATH", gf_pathToUtf8(dir)},
                                {"SCAN_AIRPORTS", "true"},
                                {"AFG_AUTOMATIC", "false"},
                                {"afolder0", gf_pathToUtf8(scenery)}});

    test::RunningProgram program(test::hookedProgramExe(), dir, {}, true);
    ASSERT_TRUE(program.started());
    const fs::path folder = dir / "airports" / "my_thirdparty";
    fs::create_directories(folder);
    // The killed run's temporary files: of this version and of the one before it.
    const std::vector<fs::path> stale = {
        folder / fmt::format("KMYV.xml.{}-1418.tmp", program.pid()),
        folder / fmt::format("KSTJ.xml.{}-0123456789abcdef-1419.tmp", program.pid()),
        dir / "airports" / fmt::format("scan_written.txt.{}-3.tmp", program.pid()),
        test::programDataFolder() / fmt::format("parameters.xml.{}-0123456789abcdef-7.tmp", program.pid()),
    };
    for (const fs::path& path : stale) test::writeFile(path, "<parkpositions>half writ");
    const std::set<std::string> users = {"EGLL.xml", "KMYV.xml.tmp", "KMYV.xml.old.tmp", "KMYV.xml.12-ab.tmp"};
    for (const std::string& name : users) test::writeFile(folder / name, kUsersParkFile);
    program.resume();

    ASSERT_TRUE(test::waitForLogWith(dir, "airports scan ends", kScanTimeout)) << test::readFile(dir / "Log.txt");
    const HWND window = program.waitWindow(L"Corvane_P3D", kStartTimeout);
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.waitExit(kExitTimeout), std::optional<DWORD>(0));

    for (const fs::path& path : stale) EXPECT_FALSE(fs::exists(path)) << gf_pathToUtf8(path);
    std::set<std::string> expected = users;
    expected.insert({"KMYV.xml", "KSTJ.xml"});
    EXPECT_EQ(lf_names(folder), expected);
    for (const std::string& name : users) EXPECT_EQ(test::readFile(folder / name), kUsersParkFile) << name;
    const std::string log = test::readFile(dir / "Log.txt");
    EXPECT_NE(log.find(gf_pathToUtf8(fs::path("airports") / "my_thirdparty" / "EGLL.xml") +
                       " is not a file the airports scan wrote, kept"),
              std::string::npos)
        << log;
    for (const fs::path& path : stale)
        EXPECT_EQ(log.find(gf_pathToUtf8(path.filename()) + " is not a file"), std::string::npos) << log;
}

}  // namespace
}  // namespace vorn
