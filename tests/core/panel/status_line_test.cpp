#include "core/panel/status_line.h"

#include <gtest/gtest.h>

#include "core/log.h"
#include "core/panel/panel_state.h"
#include "core/run_flags.h"
#include "support/files.h"

namespace vorn {
namespace {

class StatusLineTest : public testing::Test {
protected:
    static void SetUpTestSuite() { gf_openLog(); }
    void SetUp() override { gf_resetStatusLine(); }
    void TearDown() override { gf_resetStatusLine(); }

    static void tickUntil(uint32_t counter) {
        while (secondCounter() < counter) gf_statusLineTick();
    }
    static uint32_t secondCounter() {
        std::lock_guard lock(mainWindow.statusMutex);
        return mainWindow.secondCounter;
    }
    static int32_t displayStart() {
        std::lock_guard lock(mainWindow.statusMutex);
        return mainWindow.displayStart;
    }
    static std::string logText() { return test::readFile("Log.txt"); }
};

TEST_F(StatusLineTest, MessageSetAtCounterZeroClearsAt26) {
    gf_setStatusLine("hello", false);
    EXPECT_EQ(displayStart(), 1);
    tickUntil(25);
    EXPECT_EQ(gf_statusLineView().text, "hello");
    tickUntil(26);
    EXPECT_EQ(gf_statusLineView().text, "");
    EXPECT_EQ(displayStart(), 0);
}

TEST_F(StatusLineTest, MessageSetAtCounter100StandsUntil125) {
    tickUntil(100);
    gf_setStatusLine("later", false);
    tickUntil(124);
    EXPECT_EQ(gf_statusLineView().text, "later");
    tickUntil(125);
    EXPECT_EQ(gf_statusLineView().text, "");
}

TEST_F(StatusLineTest, EmptyMessageClearsWithoutLoggingOrTimer) {
    gf_setStatusLine("something", false);
    gf_setStatusLine("", true);
    EXPECT_EQ(displayStart(), 0);
    EXPECT_EQ(gf_statusLineView().text, "");
}

TEST_F(StatusLineTest, LoggedMessageGoesToLogUnlessStopping) {
    gf_setStatusLine("status logged once", true);
    stopRequested = true;
    gf_setStatusLine("status while stopping", true);
    stopRequested = false;
    const std::string log = logText();
    EXPECT_NE(log.find("status logged once\r\n"), std::string::npos);
    EXPECT_EQ(log.find("status while stopping"), std::string::npos);
    EXPECT_EQ(gf_statusLineView().text, "status while stopping");
}

TEST_F(StatusLineTest, StickyErrorBlocksMessagesUntilEmptied) {
    gf_setStatusLine("ordinary", false);
    gf_setErrorStatus("41: broken");
    EXPECT_EQ(displayStart(), 0);
    gf_setStatusLine("dropped message", true);
    auto view = gf_statusLineView();
    EXPECT_TRUE(view.error);
    EXPECT_EQ(view.text, "41: broken");
    tickUntil(60);
    EXPECT_TRUE(gf_statusLineView().error);  // errors do not time out
    const std::string log = logText();
    EXPECT_NE(log.find("Error 41: broken\r\n"), std::string::npos);
    EXPECT_EQ(log.find("dropped message"), std::string::npos);

    gf_clearErrorStatus();
    view = gf_statusLineView();
    EXPECT_FALSE(view.error);
    EXPECT_EQ(view.text, "");  // the message the error replaced is gone
    gf_setStatusLine("after error", false);
    EXPECT_EQ(gf_statusLineView().text, "after error");
}

TEST_F(StatusLineTest, ResetStartsCounterAgainWithEmptyLine) {
    tickUntil(40);
    gf_setStatusLine("before restart", false);
    gf_resetStatusLine();
    EXPECT_EQ(secondCounter(), 0u);
    EXPECT_EQ(gf_statusLineView().text, "");
}

}  // namespace
}  // namespace vorn
