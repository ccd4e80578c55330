#pragma once
// The state that the main window shows. Other threads write these fields and
// invalidate the area that shows them; the GUI thread paints from them.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "core/panel/shared_text.h"

namespace vorn {

// Reader lights: 3 = not started (label hidden), 1 = data arriving, 2 = started without data.
enum ReaderLight : int { kReaderDataArriving = 1, kReaderNoData = 2, kReaderNotStarted = 3 };

class MainWindow {
public:
    MainWindow();
    virtual ~MainWindow();

    // --- status line: guarded by statusMutex -----------------------------------
    std::mutex statusMutex;
    std::string statusText;     // the current ordinary message; empty = none
    std::string errorText;      // the sticky error; non-empty = error mode
    int32_t displayStart = 0;   // second counter when the message was set; 0 = none
    uint32_t secondCounter = 0; // seconds counted by the one-second tick

    // --- panel and statistics texts ------------------------------------------------
    SharedText userTitle;
    SharedText parkAirportText1;
    SharedText parkAirportText2;
    SharedText qualityText;
    SharedText simulatorText;
    SharedText liveTrafficVersionText;
    SharedText userStandText;
    SharedText parkAirportCode;    // the current park airport; empty = none (no statistics)
    SharedText reservedStandText;  // the user's reserved stand; empty = none
    SharedText addonFolderText;    // the folder of the add-on airport scan

    // --- numbers ---------------------------------------------------------------------
    std::atomic<float> staticHours{-1.0f};
    std::atomic<float> liveHours{-1.0f};
    std::atomic<int> liveCount{0};
    std::atomic<int> simaddonCount{0};
    std::atomic<int> thirdpartyCount{0};
    std::atomic<int> liveryCount{0};
    std::atomic<int> parkedLiveCount{0};
    std::atomic<int> staticCount{0};
    std::atomic<int> standsCount{0};
    std::atomic<int> wantedStatic{0};
    std::atomic<int> wantedPercent{0};
    std::atomic<int> statisticsTop{399};
    std::atomic<int> qnh{0};
    std::atomic<int> renewalMinutes{0};
    std::atomic<int> updatesCount{0};
    std::atomic<int> trafficWeek{0};        // week number of the park file's statistics
    std::atomic<int> addonAirportCount{0};  // airports the add-on airport scan found

    // --- flags -----------------------------------------------------------------------
    std::atomic<bool> hoursFlag{false};
    std::atomic<bool> idle{true};
    std::atomic<bool> linkLight{false};
    std::atomic<bool> parkFilePresent{false};
    std::atomic<bool> simLight{false};
    std::atomic<bool> simRunning{false};
    std::atomic<bool> userModelKnown{true};
    std::atomic<bool> simaddonComplete{true};
    std::atomic<bool> markerFlag{false};
    std::atomic<bool> reservedStandFound{false};
    std::atomic<bool> staticParkingBusy{false};  // the static parking is being computed
    std::atomic<int> trafficReaderLight{kReaderNotStarted};
    std::atomic<int> qnhReaderLight{kReaderNotStarted};

    // Set last by the constructor; the GUI start waits for it.
    std::atomic<bool> ready{false};

    // Back to the start values (texts empty, counts 0, averages -1, lights off,
    // idle on); the status line is reset by its own owner.
    void resetPanel();
};

extern MainWindow mainWindow;

// The once-a-second refresh of the counts (worker thread): the moving live
// aircraft (active, not parked), the parked live and the static parked ones.
// A changed live count repaints the panel; a changed parked count the statistics.
void lf_refreshCounts(int movingLive, int parkedLive, int staticParked);

}  // namespace vorn
