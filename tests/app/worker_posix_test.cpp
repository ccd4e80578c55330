// Whole worker runs against the recorded main window: the start-up, the stop
// and the message that hands over to the next run or ends the program.
#include "app/worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <fmt/format.h>

#include "airports/airports_list.h"
#include "app/window/window_surface.h"
#include "app/window/window_surface_record.h"
#include "core/panel/status_line.h"
#include "core/paths.h"
#include "core/run_control/exit_reason.h"
#include "core/run_control/run_state.h"
#include "core/run_flags.h"
#include "core/settings.h"
#include "support/program_folder.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kWaitLimit = 20s;

class WorkerRunTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // A scanned result and the scan off: no simulator liveries here.
        fs::create_directory(programDir / "output");
        test::writeFile(programDir / "output" / "LiveriesScanned.xml",
                        test::readFile(test::sourcePath("tests/aircraft/fixtures/LiveriesScanned.xml")));
        SCAN_LIVERIES.value.store(false);
        SCAN_LIVERIES.save();
        gf_clearStopUnlessClosed();
        std::lock_guard lock(gf_windowSurfaceRecord().mutex);
        gf_windowSurfaceRecord().posted.clear();
    }
    void TearDown() override {
        windowClosed = false;
        gf_clearStopUnlessClosed();
        ProgramFolderTest::TearDown();
    }

    // Starts a worker as the window does.
    void startWorker() {
        workerFinished = false;
        worker_ = std::jthread(lf_workerThread);
    }
    // Waits until the condition holds (false after the limit).
    template <typename Condition>
    static bool waitFor(Condition condition) {
        const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }
    // The worker's last message once it has finished.
    uint32_t finish() {
        worker_.join();
        EXPECT_TRUE(workerFinished.load());
        std::lock_guard lock(gf_windowSurfaceRecord().mutex);
        auto& posted = gf_windowSurfaceRecord().posted;
        EXPECT_EQ(posted.size(), 1u);
        const uint32_t last = posted.empty() ? 0 : posted.back();
        posted.clear();
        return last;
    }
    // The run went through its start-up into the traffic run: its last step
    // enables "Re-read" (a destination from the settings disables it again).
    bool reachedTrafficRun() { return waitFor([] { return everEnabled(rereadButton); }); }

private:
    std::jthread worker_;
};

TEST_F(WorkerRunTest, OutsideTheProgramFolderTheErrorStaysUntilClosed) {
    fs::remove(programDir / "docs");
    startWorker();
    const std::string error = "41: Corvane_P3D must be run from the Corvane_P3D folder!";
    ASSERT_TRUE(waitFor([&] { return gf_statusLineView().error; }));
    EXPECT_EQ(gf_statusLineView().text, error);
    std::this_thread::sleep_for(700ms);
    EXPECT_FALSE(workerFinished.load());  // waits for the user
    gf_requestUserClose();
    EXPECT_EQ(finish(), kMsgQuit);
    EXPECT_EQ(exitReason.load(), ExitReason::SystemError);
    EXPECT_TRUE(logHas("Error " + error));
    EXPECT_TRUE(logHas("Exiting: SYSTEM ERROR"));
}

TEST_F(WorkerRunTest, WithoutTheDatabaseTheErrorStaysUntilClosed) {
    fs::remove(programDir / dbaseEncPath);
    dbaseLoaded = false;
    startWorker();
    const std::string error = fmt::format("{} not available", gf_pathToUtf8(dbaseEncPath));
    ASSERT_TRUE(waitFor([&] { return gf_statusLineView().error; }));
    EXPECT_EQ(gf_statusLineView().text, error);
    std::this_thread::sleep_for(700ms);
    EXPECT_FALSE(workerFinished.load());  // waits for the user
    EXPECT_TRUE(gf_statusLineView().error);
    gf_requestUserClose();
    EXPECT_EQ(finish(), kMsgQuit);
    EXPECT_FALSE(dbaseLoaded.load());
    EXPECT_EQ(exitReason.load(), ExitReason::SystemError);
    EXPECT_TRUE(logHas("Error " + error));
    EXPECT_FALSE(fs::exists(programDir / dbaseXmlPath));
}

TEST_F(WorkerRunTest, WithoutTheAirportsListTheErrorStaysUntilClosed) {
    test::writeFile(file, test::parametersFileWith({{"SIM_INSTALL_PATH", gf_pathToUtf8(programDir)}}));
    fs::remove(programDir / airportsListPath);
    gf_forgetAirports();
    startWorker();
    const std::string error =
        fmt::format("88: {} not loaded: File was not found", gf_pathToUtf8(airportsListPath));
    ASSERT_TRUE(waitFor([&] { return gf_statusLineView().error; }));
    EXPECT_EQ(gf_statusLineView().text, error);
    gf_requestUserClose();
    EXPECT_EQ(finish(), kMsgQuit);
    EXPECT_EQ(exitReason.load(), ExitReason::SystemError);
    EXPECT_TRUE(logHas("Error " + error));
    EXPECT_TRUE(gf_airports().empty());
}

TEST_F(WorkerRunTest, NewSettingsRestartSkipsVersionCheckAndDatabase) {
    test::writeFile(file, test::parametersFileWith({{"SIM_INSTALL_PATH", gf_pathToUtf8(programDir)},
                                                    {"DESTINATION", "EHAM"}, {"SCAN_LIVERIES", "false"}}));
    dbaseLoaded = false;
    startWorker();
    ASSERT_TRUE(reachedTrafficRun());
    // The destination from the settings is set just after Re-read is enabled;
    // once the stop is asked for, nothing more is logged.
    ASSERT_TRUE(waitFor([&] { return logCount("New destination: EHAM") == 1; }));
    EXPECT_TRUE(gf_requestInstallPathRestart());
    EXPECT_EQ(finish(), kMsgStartWorker);
    EXPECT_TRUE(restartPending.load());
    EXPECT_FALSE(stopRequested.load());
    EXPECT_EQ(test::valueOf(test::readEntries(file), "DESTINATION"), "");

    clearControlRecords();
    startWorker();  // what the window does on WM_APP+1
    ASSERT_TRUE(reachedTrafficRun());
    gf_requestUserClose();
    EXPECT_EQ(finish(), kMsgQuit);

    EXPECT_EQ(logCount("New destination: EHAM"), 1);  // the first run's, from the settings
    EXPECT_EQ(logCount("Exiting: NEW SETTINGS"), 1);
    EXPECT_EQ(logCount("Restarting after 3 seconds"), 1);
    EXPECT_EQ(logCount("Exiting: USER CLOSED SIM"), 1);
    EXPECT_EQ(logCount("Checking the versions of the data files"), 1);
    EXPECT_EQ(logCount("Reading the aircraft database"), 1);
    EXPECT_EQ(logCount("8 dbase records read"), 1);
    EXPECT_EQ(logCount("RealTraffic not detected at this PC"), 2);
}

TEST_F(WorkerRunTest, MissingInstallPathWaitsForAPathAndRestartsWithIt) {
    startWorker();
    ASSERT_TRUE(waitFor([] { return gf_statusLineView().error; }));
    EXPECT_EQ(gf_statusLineView().text,
              "151: No P3D install path detected, type full Install Path above, and press Enter");
    // What entering an existing path in the install-path box does.
    gf_clearErrorStatus();
    SIM_INSTALL_PATH.set(gf_pathToUtf8(programDir));
    EXPECT_TRUE(gf_requestInstallPathRestart());
    EXPECT_EQ(finish(), kMsgStartWorker);

    clearControlRecords();
    startWorker();
    ASSERT_TRUE(reachedTrafficRun());
    EXPECT_FALSE(gf_statusLineView().error);
    gf_requestUserClose();
    EXPECT_EQ(finish(), kMsgQuit);
    EXPECT_EQ(logCount("Exiting: SYSTEM ERROR"), 1);
    EXPECT_EQ(logCount("Restarting after 3 seconds"), 1);
}

TEST_F(WorkerRunTest, StopSeenDuringStartUpKeepsItsReason) {
    test::writeFile(file, test::parametersFileWith({{"SIM_INSTALL_PATH", gf_pathToUtf8(programDir)}}));
    // A stop whose cause has not written its reason yet ends as a close.
    gf_requestStop(ExitReason::SimWasClosed, 0);
    exitReason = ExitReason::NotYetSet;
    startWorker();
    EXPECT_EQ(finish(), kMsgQuit);
    EXPECT_EQ(exitReason.load(), ExitReason::UserClosedSim);

    // A scan switched on during the start-up still restarts the run.
    gf_clearStopUnlessClosed();
    gf_requestStop(ExitReason::NewSettings, 0);
    startWorker();
    EXPECT_EQ(finish(), kMsgStartWorker);
    EXPECT_FALSE(windowClosed.load());
}

}  // namespace
}  // namespace vorn
