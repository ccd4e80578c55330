// The user aircraft on the ground at Zurich, for which the program folder has
// no park file, and the local HTTPS test server holding the airport's stock
// park file (the hooked program's downloads go to the server and trust its
// CA). The main loop's first park-airport check asks the server and does not
// wait for it; the check runs again at the tick after the answer came, so
// the airport is decided within seconds of the loop's start instead of at
// its first regular check (16 s in), and the server's file is read at that
// regular check.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/files.h"
#include "support/https_server.h"
#include "support/live_traffic_program_win.h"
#include "support/park_files.h"
#include "support/sim_link_fixture.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Start-up, RealTraffic's handshake and the first traffic report, which starts the main loop.
constexpr auto kDecisionTimeout = 120s;
constexpr auto kStepTimeout = 40s;
// The main loop checks the park airport every 16 s. The loopback server
// answers within a second or two, so the decision comes well before the
// first regular check; it reads the file, which a decision at that check
// would leave for the second regular check (32 s in).
constexpr int kRegularCheckSeconds = 16;
constexpr int kDecidedBeforeSecond = kRegularCheckSeconds / 2;
constexpr int kReadBeforeSecond = 2 * kRegularCheckSeconds;

// LSZH of the test airports list, where the simulator stand-in's user
// aircraft stands; its stock park file has a row of stands north of it.
const std::string kCode = "LSZH";
const LatLon kAirport{47.458056, 8.548056};
constexpr int kStands = 12;

class ServerParkFileGuiTest : public test::LiveTrafficProgramTest {
protected:
    void SetUp() override {
        LiveTrafficProgramTest::SetUp();
        const test::HttpsServer server = test::httpsServer();
        const fs::path folder = test::serveTestSimFolder(server);
        test::writeFile(folder / "archive" / "stock" / (kCode + ".xml"),
                        test::apfText(test::apfHeader(), test::apfStandRow(kAirport, kStands)));
        SetEnvironmentVariableA(test::kDownloadBaseVariable, test::testDownloadsUrl(server).c_str());
        SetEnvironmentVariableA(test::kDownloadCaFileVariable, server.caFile.c_str());
    }
    void TearDown() override {
        LiveTrafficProgramTest::TearDown();
        SetEnvironmentVariableA(test::kDownloadBaseVariable, nullptr);
        SetEnvironmentVariableA(test::kDownloadCaFileVariable, nullptr);
    }

    // The latest line the hooked program logs for one of its messages, once it came.
    std::string hookLine(UINT message, const std::string& prefix) {
        const size_t before = test::logLinesWith(dir, prefix).size();
        PostMessageW(window, message, 0, 0);
        if (!test::gf_waitUntil([&] { return test::logLinesWith(dir, prefix).size() > before; }, kStepTimeout))
            return {};
        return test::logLinesWith(dir, prefix).back();
    }
    // The seconds the main loop has counted since its start; -1 when unknown.
    int loopSecond() {
        const std::string prefix = "Test: second ";
        const std::string line = hookLine(test::kMsgTestLogLoopState, prefix);
        return line.empty() ? -1 : std::atoi(line.c_str() + line.find(prefix) + prefix.size());
    }
};

TEST_F(ServerParkFileGuiTest, TheParkAirportIsDecidedAtTheTickAfterTheServerAnswered) {
    ASSERT_NO_FATAL_FAILURE(start(test::endToEndTraffic()));
    const std::string decided = "User aircraft on the ground at " + kCode;
    ASSERT_TRUE(test::waitForLogWith(dir, decided, kDecisionTimeout)) << log();
    const int decidedSecond = loopSecond();
    ASSERT_TRUE(test::waitForLogWith(dir, "Airport file read from", kStepTimeout)) << log();
    const int readSecond = loopSecond();
    const std::string read = test::logLinesWith(dir, "Airport file read from").front();
    std::printf("decided at second %d of the main loop, the file read at second %d\n%s\n", decidedSecond,
                readSecond, read.c_str());
    EXPECT_GE(decidedSecond, 0);
    EXPECT_LT(decidedSecond, kDecidedBeforeSecond);
    EXPECT_LT(readSecond, kReadBeforeSecond);
    EXPECT_NE(read.find("archive/stock/" + kCode + ".xml"), std::string::npos) << read;
    std::string panel;
    EXPECT_TRUE(test::gf_waitUntil(
        [&] {
            panel = hookLine(test::kMsgTestLogParkAirport, "Test: park airport ");
            return panel.find(kCode + " stands " + std::to_string(kStands)) != std::string::npos;
        },
        kStepTimeout))
        << panel;
    EXPECT_EQ(test::countLogLines(dir, decided), 1) << log();
    ASSERT_NO_FATAL_FAILURE(closeProgram());
}

}  // namespace
}  // namespace vorn
