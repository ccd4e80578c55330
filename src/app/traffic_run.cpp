#include "app/traffic_run.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "aircraft/liveries.h"
#include "airports/server_answers.h"
#include "app/auto_range.h"
#include "app/main_loop.h"
#include "core/log.h"
#include "core/panel/panel_requests.h"
#include "core/panel/panel_state.h"
#include "core/panel/window_area.h"
#include "core/run_control/run_state.h"
#include "core/run_flags.h"
#include "core/settings.h"
#include "core/time_text.h"
#include "core/traffic_time.h"
#include "simlink/sim_client.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_queues.h"
#include "simlink/sim_state.h"
#include "simlink/simconnect/simconnect.h"
#include "traffic/live_traffic.h"
#include "traffic/loop_state.h"
#include "traffic/park_airport_driver.h"
#include "traffic/realtraffic_detection.h"
#include "traffic/tcp_link.h"
#include "traffic/udp_readers.h"

namespace vorn {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kSimStatePoll{100};
constexpr milliseconds kFirstUserDataPoll{500};
constexpr milliseconds kUserPositionPoll{200};
constexpr milliseconds kBetweenReaderStarts{2000};
constexpr milliseconds kFirstTrafficPoll{100};
constexpr int kFirstTrafficPolls = 150;
// Every wait looks at the stop flags at least this often.
constexpr milliseconds kStopCheckStep{100};

// Sleeps, looking at the stop flags between short steps; false when the run
// is stopping.
bool lf_pause(milliseconds duration) {
    while (duration.count() > 0 && !gf_isStopping()) {
        const milliseconds step = std::min(duration, kStopCheckStep);
        std::this_thread::sleep_for(step);
        duration -= step;
    }
    return !gf_isStopping();
}

void lf_setLinkLight(bool on) {
    mainWindow.linkLight.store(on);
    gf_invalidateArea(WindowArea::Panel);
}

void lf_requestUserOnGround() {
    std::lock_guard lock(simQueueMutex);
    if (SimConnect_RequestDataOnSimObject(simConnectHandle.load(), kReqUserOnGround, kDefUserOnGround,
                                          kSimUserObjectId, kSimPeriodSecond) < 0) {
        gf_logMarked("SimConnect request ac gnd/air fails");
        gf_onSimConnectRequestError();
    }
}

// Until the simulator runs and the user aircraft has a position; false when
// the run is stopping.
bool lf_waitForSimulator() {
    while (!simRunning.load() || simRequestFailed.load())
        if (!lf_pause(kSimStatePoll)) return false;
    lf_requestUserOnGround();
    while (!userDataValid.load() || !userAircraft.positionKnown()) {
        userAircraft = gf_requestUserAcPosition();
        if (!lf_pause(kFirstUserDataPoll)) return false;
    }
    gf_requestUserAcTitleAndModel();
    while (!userAircraft.positionKnown()) {
        userAircraft = gf_requestUserAcPosition();
        if (!lf_pause(kUserPositionPoll)) return false;
    }
    return !gf_isStopping();
}

void lf_waitForFirstTraffic() {
    for (int poll = 0; poll < kFirstTrafficPolls && static_cast<int64_t>(trafficTime.load()) == 0; ++poll)
        if (!lf_pause(kFirstTrafficPoll)) return;
    if (static_cast<int64_t>(trafficTime.load()) == 0) gf_logLine("No traffic in this region?");
}

}  // namespace

void lf_runTraffic() {
    lf_setLinkLight(false);
    mainWindow.simLight.store(false);
    gf_invalidateArea(WindowArea::Panel);

    gf_reserveTrafficVectors();
    gf_reserveLiveryTables();
    gf_initSimClient(static_cast<uint32_t>(P3D_VERSION.value.load()));
    gf_startSimClient();

    if (!lf_waitForSimulator()) return;
    const bool aerowinx = AEROWINX.value.load();
    if (realTrafficDetected.load() && !aerowinx)
        gf_createListenSocket(PORT_NUMBER.value());
    else
        lf_setLinkLight(true);
    if (gf_isStopping()) return;

    mainWindow.idle.store(false);
    gf_invalidateArea(WindowArea::Panel);

    if (!aerowinx) {
        gf_waitForRealTraffic();
        if (professionalEdition.load()) gf_sendQs123(simZuluTime.load());
    } else {
        professionalEdition.store(false);
    }
    if (gf_isStopping()) return;

    // The start-up computed the automatic range before the simulator told
    // where the user aircraft is and whether it stands on the ground; the
    // first reports are measured against the range it has now.
    if (AUTO_RANGE.value.load()) gf_updateAutoRange();
    {
        std::lock_guard lock(loopMutex);
        loopRunning = false;
    }
    gf_startQnhReader(kQnhReaderPort);
    if (!lf_pause(kBetweenReaderStarts)) return;
    gf_startTrafficReader(kTrafficReaderPort);

    gf_sendOwnPosition();
    trafficReferencePosition = LatLon{userAircraft.latitude, userAircraft.longitude};
    lf_waitForFirstTraffic();
    if (gf_isStopping()) return;
    timeSlot.exchange(gf_weekdayAndHalfHour());
    // The loop never waits for the download server; the asker stops with the loop.
    const ServerAsker serverAsker;
    lf_mainLoop(gf_trafficLoopDriver(), gf_steadyLoopClock());
}

void lf_resetTrafficRunState() {
    lf_resetMainLoopState();
    gf_resetParkAirportDriver();
    oneSecondTick.store(false);
    userAircraft = {};
    staticRenewalPending.store(false);
    secondCount.store(0);
    blockCallsignRequest.store(false);
}

}  // namespace vorn
