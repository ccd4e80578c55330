#include "core/panel/panel_state.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>

#include "core/panel/window_area.h"

namespace vorn {
namespace {

// The invalidations asked of the window, counted by area.
std::array<std::atomic<int>, 6> invalidationCounts{};

void lf_countInvalidation(WindowArea area) noexcept { invalidationCounts[static_cast<int>(area)].fetch_add(1); }

int invalidations(WindowArea area) { return invalidationCounts[static_cast<int>(area)].load(); }

TEST(MainWindowTest, CountsRepaintOnlyTheAreaThatChanged) {
    gf_setInvalidateAreaHook(lf_countInvalidation);
    mainWindow.resetPanel();
    const int panel = invalidations(WindowArea::Panel);
    const int statistics = invalidations(WindowArea::Statistics);
    lf_refreshCounts(0, 0, 0);
    EXPECT_EQ(invalidations(WindowArea::Panel), panel);
    EXPECT_EQ(invalidations(WindowArea::Statistics), statistics);

    lf_refreshCounts(12, 0, 0);
    EXPECT_EQ(mainWindow.liveCount.load(), 12);
    EXPECT_EQ(invalidations(WindowArea::Panel), panel + 1);
    EXPECT_EQ(invalidations(WindowArea::Statistics), statistics);

    lf_refreshCounts(12, 3, 40);
    EXPECT_EQ(mainWindow.parkedLiveCount.load(), 3);
    EXPECT_EQ(mainWindow.staticCount.load(), 40);
    EXPECT_EQ(invalidations(WindowArea::Panel), panel + 1);
    EXPECT_EQ(invalidations(WindowArea::Statistics), statistics + 1);
    gf_setInvalidateAreaHook(nullptr);
}

TEST(MainWindowTest, InvalidationDoesNothingUntilAWindowRegisters) {
    gf_setInvalidateAreaHook(nullptr);
    const int panel = invalidations(WindowArea::Panel);
    lf_refreshCounts(7, 0, 0);
    lf_refreshCounts(8, 0, 0);
    EXPECT_EQ(mainWindow.liveCount.load(), 8);
    EXPECT_EQ(invalidations(WindowArea::Panel), panel);
}

TEST(MainWindowTest, ResetBringsBackTheStartValues) {
    mainWindow.qnh = 1013;
    mainWindow.idle = false;
    mainWindow.simLight = true;
    mainWindow.staticHours = 2.5f;
    mainWindow.trafficReaderLight = kReaderDataArriving;
    mainWindow.parkAirportCode.set("EHAM");
    mainWindow.staticParkingBusy = true;
    mainWindow.resetPanel();
    EXPECT_EQ(mainWindow.qnh.load(), 0);
    EXPECT_TRUE(mainWindow.idle.load());
    EXPECT_FALSE(mainWindow.simLight.load());
    EXPECT_EQ(mainWindow.staticHours.load(), -1.0f);
    EXPECT_EQ(mainWindow.trafficReaderLight.load(), kReaderNotStarted);
    EXPECT_TRUE(mainWindow.parkAirportCode.empty());
    EXPECT_FALSE(mainWindow.staticParkingBusy.load());
}

}  // namespace
}  // namespace vorn
