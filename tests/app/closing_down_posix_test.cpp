#include "app/closing_down.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

#include "app/window/window_surface.h"
#include "app/window/window_surface_record.h"
#include "app/worker.h"
#include "core/panel/status_line.h"
#include "core/run_control/exit_reason.h"
#include "core/run_flags.h"
#include "core/settings.h"
#include "support/settings_file.h"

namespace vorn {
namespace {

using std::chrono::milliseconds;
using test::Entries;
using test::readEntries;
using test::valueOf;

constexpr milliseconds kSecond{1000};

class ClosingDownTest : public test::SettingsFileTest {
protected:
    void SetUp() override {
        SettingsFileTest::SetUp();
        gf_clearStopUnlessClosed();
        restartPending = false;
        workerFinished = false;
        gf_resetStatusLine();
        std::lock_guard lock(gf_windowSurfaceRecord().mutex);
        gf_windowSurfaceRecord().posted.clear();
    }
    void TearDown() override {
        windowClosed = false;
        gf_clearStopUnlessClosed();
        restartPending = false;
        SettingsFileTest::TearDown();
    }

    // Runs closing down with pauses that only record; onPause sees each one.
    void closeDown(std::function<void(milliseconds)> onPause = {}) {
        pauses.clear();
        gf_closingDownWith([&](milliseconds pause) {
            pauses.push_back(pause);
            if (onPause) onPause(pause);
        });
    }
    std::vector<uint32_t> posted() {
        std::lock_guard lock(gf_windowSurfaceRecord().mutex);
        return gf_windowSurfaceRecord().posted;
    }
    long countOf(milliseconds pause) const { return std::count(pauses.begin(), pauses.end(), pause); }

    std::vector<milliseconds> pauses;
};

TEST_F(ClosingDownTest, EachReasonRestartsOrQuitsWithItsCountdown) {
    struct Row {
        ExitReason reason;
        int32_t delay;
        bool restarts;
        bool scansStayOn;
    };
    const Row rows[] = {{ExitReason::SimWasClosed, 0, false, true},
                        {ExitReason::NewSettings, kScanSwitchedOnDelaySeconds, true, true},
                        {ExitReason::NewSettings, kNewInstallPathDelaySeconds, true, true},
                        {ExitReason::SimConnectError, kSimConnectErrorDelaySeconds, true, false},
                        {ExitReason::ReaderError, kReaderErrorDelaySeconds, true, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(gf_exitReasonName(row.reason)) + " " + std::to_string(row.delay));
        SetUp();
        SCAN_LIVERIES.value = true;
        SCAN_AIRPORTS.value = true;
        DESTINATION.set("EHAM");
        ASSERT_TRUE(gf_requestStop(row.reason, row.delay));
        markLog();

        closeDown();

        EXPECT_TRUE(logHas(fmt::format("Exiting: {}", gf_exitReasonName(row.reason))));
        EXPECT_EQ(posted(), std::vector<uint32_t>{row.restarts ? kMsgStartWorker : kMsgQuit});
        EXPECT_TRUE(workerFinished.load());
        EXPECT_EQ(restartPending.load(), row.restarts);
        EXPECT_EQ(countOf(kSecond), row.restarts ? row.delay : 0);
        EXPECT_EQ(logHas(fmt::format("Restarting after {} seconds", row.delay)), row.restarts);
        EXPECT_EQ(SCAN_LIVERIES.value.load(), row.scansStayOn);
        EXPECT_EQ(SCAN_AIRPORTS.value.load(), row.scansStayOn);
        const Entries entries = readEntries(file);
        EXPECT_EQ(valueOf(entries, "DESTINATION"), "");
        EXPECT_EQ(valueOf(entries, "BLOCK_CALLSIGN"), "");
        if (!row.scansStayOn) {
            EXPECT_EQ(valueOf(entries, "SCAN_LIVERIES"), "false");
        }
        // A restart starts from a clean run state; an end keeps it.
        EXPECT_EQ(stopRequested.load(), !row.restarts);
        EXPECT_EQ(exitReason.load(), row.restarts ? ExitReason::NotYetSet : row.reason);
        TearDown();
    }
}

TEST_F(ClosingDownTest, NewFlightShowsItsMessageTenSecondsAndQuits) {
    gf_requestStop(ExitReason::NewFlight, kNewFlightDelaySeconds);
    closeDown();
    EXPECT_EQ(posted(), std::vector<uint32_t>{kMsgQuit});
    EXPECT_EQ(countOf(milliseconds(10000)), 1);
    EXPECT_EQ(countOf(kSecond), 0);
    EXPECT_EQ(gf_statusLineView().text, "New flight detected, Corvane_P3D will close, please restart manually ...");
}

TEST_F(ClosingDownTest, SystemErrorWaitsForTheCloseButton) {
    gf_setErrorStatus("41: some error");
    gf_recordSystemError(false);
    int waits = 0;
    closeDown([&](milliseconds pause) {
        if (pause == milliseconds(500) && ++waits == 4) gf_requestUserClose();
    });
    EXPECT_GE(waits, 4);
    EXPECT_EQ(posted(), std::vector<uint32_t>{kMsgQuit});
    EXPECT_EQ(gf_statusLineView().text, "41: some error");  // still shown
    EXPECT_FALSE(restartPending.load());
}

TEST_F(ClosingDownTest, EnteredInstallPathEndsTheWaitOfAnInstallPathErrorWithARestart) {
    gf_setErrorStatus("151: no path");
    gf_recordSystemError(false);
    gf_awaitInstallPath();
    int waits = 0;
    std::vector<std::string> countdown;
    closeDown([&](milliseconds pause) {
        if (pause == kSecond) countdown.push_back(gf_statusLineView().text);
        if (pause == milliseconds(500) && ++waits == 3) {
            gf_clearErrorStatus();
            EXPECT_TRUE(gf_requestInstallPathRestart());
        }
    });
    EXPECT_EQ(posted(), std::vector<uint32_t>{kMsgStartWorker});
    EXPECT_EQ(countdown, (std::vector<std::string>{"Restarting after 3 seconds", "Restarting after 2 seconds",
                                                   "Restarting after 1 second"}));
    EXPECT_TRUE(restartPending.load());
    EXPECT_FALSE(stopRequested.load());
}

TEST_F(ClosingDownTest, CloseClickDuringTheCountdownEndsTheProgram) {
    gf_requestStop(ExitReason::ReaderError, kReaderErrorDelaySeconds);
    int seconds = 0;
    closeDown([&](milliseconds pause) {
        if (pause == kSecond && ++seconds == 5) gf_requestUserClose();
    });
    EXPECT_EQ(seconds, 5);  // the countdown stopped at the click
    EXPECT_EQ(posted(), std::vector<uint32_t>{kMsgQuit});
    EXPECT_FALSE(restartPending.load());
    EXPECT_TRUE(windowClosed.load());
    EXPECT_TRUE(logHas("User closed Corvane_P3D before the restart"));
}

TEST_F(ClosingDownTest, CloseClickBeforeClosingDownEndsARestartingReason) {
    gf_requestStop(ExitReason::NewSettings, kScanSwitchedOnDelaySeconds);
    gf_requestUserClose();
    closeDown();
    EXPECT_EQ(posted(), std::vector<uint32_t>{kMsgQuit});
    EXPECT_EQ(countOf(kSecond), 0);
}

TEST_F(ClosingDownTest, ZeroDelayRestartsWithoutCountdown) {
    gf_requestStop(ExitReason::NewSettings, 0);
    closeDown();
    EXPECT_EQ(posted(), std::vector<uint32_t>{kMsgStartWorker});
    EXPECT_EQ(countOf(kSecond), 0);
    for (const std::string& line : newLogLines()) EXPECT_EQ(line.find("Restarting after"), std::string::npos);
}

TEST_F(ClosingDownTest, FailingStepStillPostsExactlyOneQuit) {
    gf_requestStop(ExitReason::ReaderError, kReaderErrorDelaySeconds);
    closeDown([](milliseconds) { throw std::runtime_error("boom"); });
    EXPECT_EQ(posted(), std::vector<uint32_t>{kMsgQuit});
    EXPECT_TRUE(workerFinished.load());
    EXPECT_FALSE(restartPending.load());
    EXPECT_TRUE(logHas("===> lf_closingDown exception boom"));
}

}  // namespace
}  // namespace vorn
