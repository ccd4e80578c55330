#include "app/window/main_window.h"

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

}  // namespace vorn
