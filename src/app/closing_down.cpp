#include "app/closing_down.h"

#include <exception>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "aircraft/liveries.h"
#include "aircraft/matching_bookkeeping.h"
#include "airports/addon_airports_scan.h"
#include "airports/park_airports.h"
#include "app/traffic_run.h"
#include "app/window/window_surface.h"
#include "app/worker.h"
#include "core/log.h"
#include "core/number_text.h"
#include "core/panel/panel_state.h"
#include "core/panel/status_line.h"
#include "core/product.h"
#include "core/run_control/exit_reason.h"
#include "core/run_control/run_state.h"
#include "core/run_flags.h"
#include "core/settings.h"
#include "core/traffic_time.h"
#include "simlink/flight_plan.h"
#include "simlink/sim_client.h"
#include "traffic/live_traffic.h"
#include "traffic/park_airport_driver.h"
#include "traffic/loop_state.h"
#include "traffic/tcp_link.h"
#include "traffic/udp_readers.h"

namespace vorn {

namespace {

using std::chrono::milliseconds;

// The readers notice their stop flags within their receive time-out; this
// grace lets them go before the sockets are closed.
constexpr milliseconds kReaderStopGrace{500};
// How often the wait after a system error looks for the close click.
constexpr milliseconds kCloseWaitPoll{500};
constexpr milliseconds kCountdownStep{1000};
// How long the new-flight message stands before the program ends.
constexpr milliseconds kNewFlightMessageTime{10000};

void lf_switchScansOff() {
    for (BoolOption* scan : {&SCAN_LIVERIES, &SCAN_AIRPORTS}) {
        scan->value.store(false);
        scan->save();
        scan->refresh();
    }
}

// Steps up to the decision; true when the run restarts.
bool lf_closeDownSteps(const ClosingDownPause& pause) {
    gf_logLine(fmt::format("Exiting: {}", gf_exitReasonName(exitReason.load())));
    {
        std::lock_guard lock(loopMutex);
        loopRunning = false;
    }
    gf_requestSimClientStop();
    gf_stopReaders();
    pause(kReaderStopGrace);
    gf_closeLiveTrafficLink();
    // No thread of this run may outlive it: what they share is reset below.
    gf_joinSimClient();
    gf_waitForReadersToEnd();

    if (exitReason.load() == ExitReason::SystemError) {
        // The error stays on the status line until the user closes the window
        // (or, after a missing install path, enters one).
        while (exitReason.load() == ExitReason::SystemError && !windowClosed.load()) pause(kCloseWaitPoll);
        if (windowClosed.load()) gf_setStatusLine(fmt::format("User closed {}", kProgramId), true);
    }
    if (gf_parkAirportSet()) gf_removeParkedAircraft();
    gf_clearRequestedLiveryTitles();
    gf_removeFlightPlanFolder();
    DESTINATION.set({});
    BLOCK_CALLSIGN.set({});
    gf_clearGhostCallsigns();
    gf_liveryMatchingSummary();
    gf_logUnmatchedAircraft();

    const ExitReason reason = exitReason.load();
    // A close click always ends the program: the user asked to close.
    if (!gf_restartsAfter(reason) || windowClosed.load()) {
        restartPending.store(false);
        if (reason == ExitReason::NewFlight) {
            gf_setStatusLine(
                fmt::format("New flight detected, {} will close, please restart manually ...", kProgramId), true);
            pause(kNewFlightMessageTime);
        }
        return false;
    }
    restartPending.store(true);
    gf_clearErrorStatus();
    gf_clearStatusLine();
    gf_setStatusLine("Prepare for a restart ...", true);
    if (reason != ExitReason::NewSettings) lf_switchScansOff();
    if (lf_restartCountdown(pause) && lf_resetForRestart()) return true;
    restartPending.store(false);
    gf_logLine(fmt::format("User closed {} before the restart", kProgramId));
    return false;
}

void lf_reportClosingDownFailure(std::string_view what) noexcept {
    try {
        const std::string text = fmt::format("{} exception {}", "lf_closingDown", what);
        gf_logMarked(text);
        gf_setStatusLine(text, false);
    } catch (...) {
        // Nothing more can be said; the final message still goes out.
    }
}

}  // namespace

bool lf_restartCountdown(const ClosingDownPause& pause) {
    const int32_t seconds = restartDelaySeconds.load();
    if (seconds < 1) return !windowClosed.load();
    gf_logLine(fmt::format("Restarting after {} seconds\n\n\n\n\n", seconds));
    for (int32_t left = seconds; left >= 1; --left) {
        if (windowClosed.load()) return false;
        gf_setStatusLine(fmt::format("Restarting after {} second{}", left, gf_pluralSuffixInt(left)), false);
        pause(kCountdownStep);
    }
    return !windowClosed.load();
}

bool lf_resetForRestart() {
    gf_resetReadersForRestart();
    trafficTime.store(0.0);
    gf_resetSimLinkForRestart();
    gf_clearTrafficAndParking();

    gf_resetStatusLine();
    mainWindow.resetPanel();
    gf_invalidateArea(WindowArea::All);

    if (!gf_clearStopUnlessClosed()) return false;
    lf_resetTrafficRunState();
    professionalEdition.store(false);
    scanNowAllowed.store(true);
    gf_setStockAirportsPath({});
    gf_updateRangeFromSetting();
    return true;
}

void gf_closingDownWith(const ClosingDownPause& pause) {
    bool restart = false;
    try {
        restart = lf_closeDownSteps(pause);
    } catch (const std::exception& e) {
        restartPending.store(false);
        lf_reportClosingDownFailure(e.what());
    } catch (...) {
        restartPending.store(false);
        lf_reportClosingDownFailure("unknown exception");
    }
    // The window starts the next worker only once this one has finished.
    workerFinished.store(true);
    gf_postToMainWindow(restart ? kMsgStartWorker : kMsgQuit);
}

void lf_closingDown() {
    gf_closingDownWith([](milliseconds duration) { std::this_thread::sleep_for(duration); });
}

}  // namespace vorn
