#include "app/window/main_window.h"

#include <gtest/gtest.h>

#include "app/window/layout.h"
#include "app/window/window_surface_record.h"

namespace vorn {
namespace {

int invalidations(WindowArea area) {
    return gf_windowSurfaceRecord().invalidations[static_cast<int>(area)].load();
}

TEST(MainWindowTest, CountsRepaintOnlyTheAreaThatChanged) {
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
