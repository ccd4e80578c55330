#include "core/panel/panel_state.h"

#include "core/panel/window_area.h"

namespace vorn {

MainWindow mainWindow;

MainWindow::MainWindow() { ready.store(true); }

MainWindow::~MainWindow() = default;

void MainWindow::resetPanel() {
    for (SharedText* text : {&userTitle, &parkAirportText1, &parkAirportText2, &qualityText, &simulatorText,
                             &liveTrafficVersionText, &userStandText, &parkAirportCode, &reservedStandText,
                             &addonFolderText})
        text->clear();
    staticHours = -1.0f;
    liveHours = -1.0f;
    for (std::atomic<int>* count : {&liveCount, &simaddonCount, &thirdpartyCount, &liveryCount, &parkedLiveCount,
                                    &staticCount, &standsCount, &wantedStatic, &wantedPercent, &qnh,
                                    &renewalMinutes, &updatesCount, &trafficWeek, &addonAirportCount})
        count->store(0);
    statisticsTop = 399;
    hoursFlag = false;
    idle = true;
    linkLight = false;
    parkFilePresent = false;
    simLight = false;
    simRunning = false;
    userModelKnown = true;
    simaddonComplete = true;
    markerFlag = false;
    reservedStandFound = false;
    staticParkingBusy = false;
    trafficReaderLight = kReaderNotStarted;
    qnhReaderLight = kReaderNotStarted;
}

void lf_refreshCounts(int movingLive, int parkedLive, int staticParked) {
    if (mainWindow.liveCount.exchange(movingLive) != movingLive) gf_invalidateArea(WindowArea::Panel);
    const bool parkedChanged = mainWindow.parkedLiveCount.load() != parkedLive;
    const bool staticChanged = mainWindow.staticCount.load() != staticParked;
    if (!parkedChanged && !staticChanged) return;
    mainWindow.parkedLiveCount = parkedLive;
    mainWindow.staticCount = staticParked;
    gf_invalidateArea(WindowArea::Statistics);
}

}  // namespace vorn
