#include "core/run_control/exit_reason.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/run_control/stop_causes.h"
#include "core/run_flags.h"

namespace vorn {
namespace {

struct Cause {
    ExitReason reason;
    int32_t delay;
};

// The causes that follow the first-cause rule, with the delays they ask for.
const std::vector<Cause> kCauses{{ExitReason::SimWasClosed, 0},
                                 {ExitReason::NewFlight, kNewFlightDelaySeconds},
                                 {ExitReason::NewSettings, kScanSwitchedOnDelaySeconds},
                                 {ExitReason::SimConnectError, kSimConnectErrorDelaySeconds},
                                 {ExitReason::ReaderError, kReaderErrorDelaySeconds}};

class ExitReasonTest : public testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        windowClosed = false;
        ASSERT_TRUE(gf_clearStopUnlessClosed());
    }
    static void expectState(ExitReason reason, int32_t delay) {
        EXPECT_TRUE(stopRequested.load());
        EXPECT_EQ(exitReason.load(), reason) << gf_exitReasonName(exitReason.load());
        EXPECT_EQ(restartDelaySeconds.load(), delay);
    }
};

TEST_F(ExitReasonTest, FirstOfTwoCausesWinsInEitherOrder) {
    for (const Cause& first : kCauses)
        for (const Cause& second : kCauses) {
            if (first.reason == second.reason) continue;
            reset();
            EXPECT_TRUE(gf_requestStop(first.reason, first.delay));
            EXPECT_FALSE(gf_requestStop(second.reason, second.delay));
            expectState(first.reason, first.delay);
        }
}

TEST_F(ExitReasonTest, LostSimulatorAndReaderErrorKeepTheFirst) {
    gf_reportReaderStopped("Traffic Reader", "socket closed");
    EXPECT_TRUE(gf_simNoLongerConnected());  // was already stopping
    expectState(ExitReason::ReaderError, kReaderErrorDelaySeconds);

    reset();
    EXPECT_FALSE(gf_simNoLongerConnected());
    gf_reportReaderStopped("QNH Reader", "socket closed");
    expectState(ExitReason::SimWasClosed, 0);
}

TEST_F(ExitReasonTest, ConcurrentCausesLeaveTheReasonAndDelayOfOneWinner) {
    for (int round = 0; round < 50; ++round) {
        reset();
        std::vector<int> won(kCauses.size(), 0);
        {
            std::vector<std::jthread> threads;
            for (size_t i = 0; i < kCauses.size(); ++i)
                threads.emplace_back([&, i] { won[i] = gf_requestStop(kCauses[i].reason, kCauses[i].delay); });
        }
        int winners = 0;
        for (size_t i = 0; i < kCauses.size(); ++i) {
            if (!won[i]) continue;
            ++winners;
            expectState(kCauses[i].reason, kCauses[i].delay);
        }
        EXPECT_EQ(winners, 1);
    }
}

TEST_F(ExitReasonTest, CloseButtonSetsItsReasonOnlyWhenNoneIsSet) {
    gf_requestUserClose();
    EXPECT_TRUE(windowClosed.load());
    expectState(ExitReason::UserClosedSim, 0);
    EXPECT_FALSE(gf_requestStop(ExitReason::ReaderError, kReaderErrorDelaySeconds));
    expectState(ExitReason::UserClosedSim, 0);

    windowClosed = false;
    reset();
    gf_requestStop(ExitReason::SimConnectError, kSimConnectErrorDelaySeconds);
    gf_requestUserClose();
    EXPECT_TRUE(windowClosed.load());
    expectState(ExitReason::SimConnectError, kSimConnectErrorDelaySeconds);
}

TEST_F(ExitReasonTest, SystemErrorOfAUserErrorReplacesAnEarlierCauseAndKeepsLaterOnesOut) {
    gf_requestStop(ExitReason::NewSettings, kScanSwitchedOnDelaySeconds);
    gf_recordSystemError(true);  // a standard exception: first cause only
    expectState(ExitReason::NewSettings, kScanSwitchedOnDelaySeconds);
    gf_recordSystemError(false);  // a user error: always
    expectState(ExitReason::SystemError, 0);

    reset();
    gf_recordSystemError(false);
    EXPECT_FALSE(gf_requestStop(ExitReason::ReaderError, kReaderErrorDelaySeconds));
    expectState(ExitReason::SystemError, 0);
}

TEST_F(ExitReasonTest, InstallPathRestartsARunningOrAnInstallPathFailedRun) {
    EXPECT_TRUE(gf_requestInstallPathRestart());
    expectState(ExitReason::NewSettings, kNewInstallPathDelaySeconds);

    // Another cause came first: it stays.
    reset();
    gf_requestStop(ExitReason::SimConnectError, kSimConnectErrorDelaySeconds);
    EXPECT_FALSE(gf_requestInstallPathRestart());
    expectState(ExitReason::SimConnectError, kSimConnectErrorDelaySeconds);

    // A system error of another kind waits for the close button.
    reset();
    gf_recordSystemError(false);
    EXPECT_FALSE(gf_requestInstallPathRestart());
    expectState(ExitReason::SystemError, 0);

    // A missing install path: the typed path restarts the run, once.
    reset();
    gf_recordSystemError(false);
    gf_awaitInstallPath();
    EXPECT_TRUE(gf_requestInstallPathRestart());
    expectState(ExitReason::NewSettings, kNewInstallPathDelaySeconds);
    EXPECT_FALSE(gf_requestInstallPathRestart());
}

TEST_F(ExitReasonTest, ClearingTheStopFailsOnceTheWindowIsClosed) {
    gf_requestStop(ExitReason::ReaderError, kReaderErrorDelaySeconds);
    gf_requestUserClose();
    EXPECT_FALSE(gf_clearStopUnlessClosed());
    expectState(ExitReason::ReaderError, kReaderErrorDelaySeconds);

    windowClosed = false;
    EXPECT_TRUE(gf_clearStopUnlessClosed());
    EXPECT_FALSE(stopRequested.load());
    EXPECT_EQ(exitReason.load(), ExitReason::NotYetSet);
    EXPECT_EQ(restartDelaySeconds.load(), 0);
}

TEST(ExitReasonNameTest, NamesAndRestartsPerReason) {
    struct Row {
        ExitReason reason;
        const char* name;
        bool restarts;
    };
    const Row rows[] = {{ExitReason::NotYetSet, "NOT YET SET", false},
                        {ExitReason::SimWasClosed, "SIM WAS CLOSED", false},
                        {ExitReason::NewFlight, "NEW FLIGHT", false},
                        {ExitReason::NewSettings, "NEW SETTINGS", true},
                        {ExitReason::UserClosedSim, "USER CLOSED SIM", false},
                        {ExitReason::SimConnectError, "SIMCONNECT ERROR", true},
                        {ExitReason::ReaderError, "READER ERROR", true},
                        {ExitReason::SystemError, "SYSTEM ERROR", false}};
    for (const Row& row : rows) {
        EXPECT_EQ(gf_exitReasonName(row.reason), row.name);
        EXPECT_EQ(gf_restartsAfter(row.reason), row.restarts) << row.name;
    }
    EXPECT_EQ(gf_exitReasonName(static_cast<ExitReason>(8)), "UNKNOWN");
}

}  // namespace
}  // namespace vorn
