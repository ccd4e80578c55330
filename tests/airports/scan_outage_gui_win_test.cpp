// The program's start-up against a download server that accepts connections
// and never answers (CORVANE_DOWNLOAD_BASE_URL, a loopback SilentServer).
// The add-on airport scan asks it for the stock park file of the first
// airport it checks for offline learning and, once that request failed, for
// no other. A close while the start-up waits for the server's versions.json
// ends the program within about a second of the click, not after the
// download's own connection limit (15 s).
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bgl_writer.h"
#include "core/paths.h"
#include "support/files.h"
#include "support/loopback_win.h"
#include "support/program_win.h"
#include "support/sim_link_fixture.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kStartTimeout = 20s;
// The start-up's versions download (3 s), the scan, its first request (3 s)
// and, before the scan stopped asking, 3 s for each further airport.
constexpr auto kScanTimeout = 90s;
// Longer than the download's own connection limit (15 s), so that a close
// that waits for it is measured too.
constexpr auto kExitTimeout = 40s;
// The download notices a close within about a second; the closing down that
// follows takes a moment more on a loaded machine. A close that waits for
// the connection limit takes about 15 s.
constexpr auto kCloseWithin = 6s;

// Add-on airports with stands: the scan writes a park file of each into
// my_thirdparty and checks each for offline learning.
const std::vector<std::string> kAddonCodes = {"KSCA", "KSCB", "KSCC", "KSCD", "KSCE"};
constexpr int kStandsPerAirport = 3;
constexpr double kAirportSpacingDeg = 0.5;
constexpr double kStandSpacingDeg = 0.001;

// One scenery file that holds every add-on airport.
void lf_writeScenery(const fs::path& file) {
    bglw::BglFile scenery = bglw::oneAirport({});
    std::vector<bglw::Airport>& airports = scenery.sections.at(0).subsections.at(0).airports;
    airports.clear();
    for (size_t k = 0; k < kAddonCodes.size(); ++k) {
        bglw::Airport airport;
        airport.code = kAddonCodes[k];
        airport.names = {kAddonCodes[k] + " Field"};
        airport.latitude = 40.0 + kAirportSpacingDeg * static_cast<double>(k);
        airport.longitude = -95.0;
        for (int number = 1; number <= kStandsPerAirport; ++number) {
            bglw::Parking parking;
            parking.number = static_cast<uint32_t>(number);
            parking.latitude = airport.latitude + kStandSpacingDeg * number;
            parking.longitude = airport.longitude;
            airport.parking.push_back(parking);
        }
        airports.push_back(airport);
    }
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(bglw::writeBglFile(scenery, file));
}

class ScanOutageGuiTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(server.port(), 0);
        const std::string base = "https://127.0.0.1:" + std::to_string(server.port()) + "/downloads/";
        SetEnvironmentVariableA(test::kDownloadBaseVariable, base.c_str());
        dir = test::programDir();
    }
    void TearDown() override {
        program.reset();
        SetEnvironmentVariableA(test::kDownloadBaseVariable, nullptr);
        SetEnvironmentVariableA(test::kDownloadProgramLimitsVariable, nullptr);
    }
    void startProgram() {
        program = std::make_unique<test::RunningProgram>(test::hookedProgramExe(), dir);
        window = program->waitWindow(L"Corvane_P3D", kStartTimeout);
        ASSERT_NE(window, nullptr);
    }
    std::string log() const { return test::readFile(dir / "Log.txt"); }

    test::SilentServer server;
    fs::path dir;
    std::unique_ptr<test::RunningProgram> program;
    HWND window = nullptr;
};

TEST_F(ScanOutageGuiTest, TheScanAsksTheSilentServerOnceThenNoMore) {
    const fs::path scenery = dir / "addon";
    ASSERT_NO_FATAL_FAILURE(lf_writeScenery(scenery / "addon_airports.bgl"));
    test::writeProgramSettings({{"SIM_INSTALL_PATH", gf_pathToUtf8(dir)},
                                {"SCAN_AIRPORTS", "true"},
                                {"AFG_AUTOMATIC", "false"},
                                {"afolder0", gf_pathToUtf8(scenery)}});
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_TRUE(test::waitForLogWith(dir, "airports scan ends", kScanTimeout)) << log();
    // Without a simulator the run waits for one: nothing asks the server any more.
    const int connections = server.accepted();

    const std::vector<std::string> failures = test::logLinesWith(dir, "P3D/archive/stock/");
    int requests = 0;
    for (const std::string& line : failures) {
        std::printf("%s\n", line.c_str());
        requests += line.find("Download of '") != std::string::npos ? 1 : 0;
    }
    std::printf("%zu add-on airports; %d stock park file requests failed in the scan; %d connections to the "
                "silent server (one of them the versions download)\n",
                kAddonCodes.size(), requests, connections);
    for (const std::string& code : kAddonCodes)
        EXPECT_TRUE(fs::exists(dir / "airports" / "my_thirdparty" / (code + ".xml"))) << code;
    EXPECT_EQ(requests, 1) << log();
    EXPECT_EQ(connections, 2);
    EXPECT_EQ(test::logLinesWith(dir, "are not asked for").size(), 1u) << log();

    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program->waitExit(kExitTimeout), std::optional<DWORD>(0));
}

TEST_F(ScanOutageGuiTest, ACloseDuringTheVersionsDownloadEndsTheProgramAtOnce) {
    // The program's own limits: the versions download would wait 15 s for its connection.
    SetEnvironmentVariableA(test::kDownloadProgramLimitsVariable, "1");
    test::writeProgramSettings({{"SIM_INSTALL_PATH", gf_pathToUtf8(dir)}});
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_TRUE(test::gf_waitUntil([&] { return server.accepted() > 0; }, kStartTimeout)) << log();

    const auto closed = std::chrono::steady_clock::now();
    PostMessageW(window, WM_CLOSE, 0, 0);
    const std::optional<DWORD> exitCode = program->waitExit(kExitTimeout);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - closed);
    for (const std::string& line : test::logLinesWith(dir, "versions.json")) std::printf("%s\n", line.c_str());
    std::printf("the program ended %lld ms after the close\n", static_cast<long long>(took.count()));
    EXPECT_EQ(exitCode, std::optional<DWORD>(0));
    EXPECT_LT(took, kCloseWithin);
    EXPECT_EQ(test::countLogLines(dir, "Exiting: USER CLOSED SIM"), 1) << log();
}

}  // namespace
}  // namespace vorn
