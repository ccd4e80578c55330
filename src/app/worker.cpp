#include "app/worker.h"

#include <exception>
#include <new>
#include <string>

#include <fmt/format.h>

#include "aircraft/liveries.h"
#include "airports/addon_airports_scan.h"
#include "airports/airports_list.h"
#include "airports/park_airports.h"
#include "app/auto_range.h"
#include "app/closing_down.h"
#include "app/sim_detection.h"
#include "app/start_up.h"
#include "app/traffic_run.h"
#include "app/window/control_surface.h"
#include "app/window/edit_boxes.h"
#include "core/panel/panel_state.h"
#include "core/panel/status_line.h"
#include "core/panel/window_area.h"
#include "core/run_control/exit_reason.h"
#include "core/run_flags.h"
#include "core/settings.h"
#include "core/task_limit.h"
#include "simlink/flight_plan.h"

namespace vorn {

std::atomic<bool> workerFinished{true};

namespace {

constexpr const char* kUnknownException = "Unknown exception";

// Step 7: the add-on airports and the handmade park files.
void lf_prepareAirports() {
    if (SCAN_AIRPORTS.value.load()) {
        mainWindow.thirdpartyCount.store(0);
        mainWindow.simaddonCount.store(0);
        gf_invalidateArea(WindowArea::Panel);
        gf_scanAddonAirports();
    }
    lf_countHandmadeParkFiles();
}

// Step 8: flight plans, park airports, destination, window order and range.
void lf_prepareRun() {
    gf_createFlightPlanFolder();
    if (lf_readMyParkAirports()) gf_setStatusLine("park airports and stands are okay", true);
    rereadButton.enable(true);
    const std::string destination = DESTINATION.value();
    if (!destination.empty())
        if (const auto airport = gf_findAirport(destination))
            lf_setDestination(destination, LatLon{airport->latitude, airport->longitude});
    gf_setMainWindowTopmost(ALWAYS_ON_TOP.value.load());
    if (AUTO_RANGE.value.load()) {
        gf_updateAutoRange();
        RANGE.enable(false);
    }
}

// Steps 1 to 9; false when the run was found stopping during the start-up.
bool lf_runSequence() {
    lf_checkProgramFolder();
    lf_startUp();
    lf_checkStockAirportsPath();
    gf_resetTaskLimit();
    lf_checkScannedLiveries();
    gf_scanLiveries();
    if (gf_isStopping()) return false;
    lf_prepareAirports();
    if (gf_isStopping()) return false;
    lf_prepareRun();
    lf_runTraffic();
    return true;
}

}  // namespace

void lf_workerThread(std::stop_token /*stopToken*/) {
    bool stoppedDuringStartUp = false;
    try {
        stoppedDuringStartUp = !lf_runSequence();
    } catch (const InstallPathError& e) {
        gf_setErrorStatus(e.what());
        gf_recordSystemError(false);
        gf_awaitInstallPath();
    } catch (const UserErrorException& e) {
        const std::string message = e.what();
        gf_setErrorStatus(message.empty() ? kUnknownException : message);
        gf_recordSystemError(false);
    } catch (const fmt::format_error& e) {
        gf_setErrorStatus(fmt::format("std::format error: {}", e.what()));
        gf_setErrorStatus(e.what());
        gf_recordSystemError(true);
    } catch (const std::bad_alloc& e) {
        gf_setErrorStatus(e.what());
        gf_recordSystemError(true);
    } catch (const std::exception& e) {
        gf_setErrorStatus(e.what());
        gf_recordSystemError(true);
    } catch (...) {
        gf_setErrorStatus(kUnknownException);
        gf_recordSystemError(false);
    }
    if (stoppedDuringStartUp) gf_stopSeenDuringStartUp();
    lf_closingDown();
}

}  // namespace vorn
