#include "app/main_loop.h"

#include <cmath>
#include <mutex>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "app/collision_avoidance.h"
#include "core/geometry.h"
#include "core/log.h"
#include "core/loop_timing.h"
#include "core/panel/panel_requests.h"
#include "core/panel/panel_state.h"
#include "core/panel/status_line.h"
#include "core/panel/window_area.h"
#include "core/run_control/run_state.h"
#include "core/run_flags.h"
#include "core/settings.h"
#include "core/time_text.h"
#include "core/traffic_time.h"
#include "simlink/sim_queues.h"
#include "simlink/sim_state.h"
#include "simlink/timer_resolution.h"
#include "traffic/loop_state.h"

namespace vorn {
namespace {

// Wakes of a paused flight between its once-a-second chores.
constexpr int32_t kNotRunningPolls = 100;
constexpr int32_t kQuarterMinute = 15;
constexpr int32_t kParkAirportCheckSeconds = 16;
constexpr int32_t kReaderCheckSeconds = 59;
constexpr int32_t kDuplicateCheckSeconds = 61;
constexpr int32_t kAutoRangeSeconds = 30;
constexpr int32_t kMinuteSeconds = 60;
constexpr int32_t kRenewalSeconds = 1200;
constexpr int32_t kRenewalMinutes = kRenewalSeconds / kMinuteSeconds;
constexpr int32_t kDaySeconds = 86400;

// Worker thread only.
struct MainLoopState {
    bool flightPaused = false;
    int32_t notRunningPolls = kNotRunningPolls;
    bool staticRenewalStage = false;
    std::optional<LatLon> lastStaticGroundTest;
};
MainLoopState loop;

bool lf_trafficRuns() { return simRunning.load() && !simRequestFailed.load(); }

void lf_setLoopRunning(bool running) {
    std::lock_guard lock(loopMutex);
    loopRunning = running;
}

UserView lf_userView() {
    return UserView{LatLon{userAircraft.latitude, userAircraft.longitude}, userAircraft.altitude,
                    userAircraft.altAboveGround, userAircraft.heading};
}

// Requests of the window's controls that the loop serves on the next wake.
void lf_serveWindowRequests(LoopDriver& driver) {
    if (navLightsRequest.exchange(false)) driver.queueParkedNavLights(NAV_LIGHTS_WHILE_PARKED.value.load());
    if (enforceMaxLiveRequest.exchange(false)) driver.enforceMaxLive();
    if (clearLiveryTablesRequest.exchange(false)) driver.clearLiveryTables();
    if (autoRangeRequest.exchange(false)) driver.updateAutoRange();
    if (const auto destination = gf_takeDestinationRequest())
        driver.putParkAirportFirst(destination->code, destination->position);
}

// Removes the first active static aircraft that duplicates an active live one
// on the ground (its callsign with "*", or the same registration).
void lf_removeStaticDuplicate(LoopDriver& driver) {
    const std::vector<AircraftView> statics = driver.staticAircraft();
    if (statics.empty()) return;
    const std::vector<AircraftView> live = driver.liveAircraft();
    for (const AircraftView& ac : live) {
        if (!ac.onGround || !ac.active) continue;
        const std::string staticCallsign = ac.callsign + '*';
        for (const AircraftView& st : statics) {
            const bool duplicate = st.callsign == staticCallsign ||
                                   (!ac.registration.empty() && ac.registration == st.registration);
            if (duplicate && st.active) {
                driver.removeAircraftFromSim(st.id);
                return;
            }
        }
    }
}

void lf_collisionAvoidance(LoopDriver& driver) {
    const UserView user = lf_userView();
    if (!userOnGround.load()) {
        if (!COLLISION_USER_AIR.value.load()) return;
        if (const auto id = gf_airborneCollision(user, driver.liveAircraft())) driver.removeAircraftFromSim(*id);
        return;
    }
    if (!COLLISION_USER_GND.value.load()) return;
    // Without the user's own wing span the distances mean nothing.
    const double userHalfSpan = userHalfWingspan.load();
    if (std::isnan(userHalfSpan)) return;
    if (const auto id = gf_groundCollisionLive(user, userHalfSpan, driver.liveAircraft())) {
        driver.removeAircraftFromSim(*id);
        return;
    }
    if (loop.lastStaticGroundTest && gf_samePlace(user.position, *loop.lastStaticGroundTest)) return;
    loop.lastStaticGroundTest = user.position;
    if (const auto id = gf_groundCollisionStatic(user, userHalfSpan, driver.staticAircraft()))
        driver.removeAircraftFromSim(*id);
}

void lf_liveParkedCollisionAvoidance(LoopDriver& driver) {
    if (!COLLISION_LIVE_PARKED_GND.value.load() || driver.staticAircraft().empty()) return;
    for (const AircraftView& ac : driver.liveAircraft())
        if (ac.onGround && ac.taxiOrParking && ac.active && ac.movedSinceCheck)
            driver.collisionAvoidanceWithStatic(ac.id);
}

void lf_serveBlockCallsign(LoopDriver& driver) {
    if (!blockCallsignRequest.load()) return;
    const std::string blocked = BLOCK_CALLSIGN.value();
    if (!blocked.empty()) {
        for (const AircraftView& ac : driver.liveAircraft()) {
            if (ac.callsign == blocked && ac.active) {
                driver.removeAircraftFromSim(ac.id);
                break;
            }
        }
    }
    blockCallsignRequest.exchange(false);
}

void lf_refreshPanelCounts(LoopDriver& driver) {
    const AircraftCounts counts = driver.counts();
    lf_refreshCounts(counts.movingLive, counts.parkedLive, counts.staticParked);
}

// The work of a second that is not a multiple of 15.
void lf_countedSecondTasks(LoopDriver& driver, int32_t n) {
    if (n % kParkAirportCheckSeconds == 0 && !loop.staticRenewalStage) driver.handleParkAirports(false);
    if (n % kReaderCheckSeconds == 0) driver.checkReadersAlive();
    if (n % kDuplicateCheckSeconds == 0) lf_removeStaticDuplicate(driver);
}

}  // namespace

bool gf_staticRenewalStage() { return loop.staticRenewalStage; }

void lf_resetMainLoopState() { loop = MainLoopState{}; }

void lf_handleRereadRequest(LoopDriver& driver) {
    if (!rereadRequest.load() || driver.staticParkingBusy()) return;
    // The request is taken before the button is enabled again: a click that
    // comes once the button is enabled waits for the next serve instead of
    // being cleared with this one (which left the button disabled for good).
    rereadRequest.exchange(false);
    std::string message;
    if (driver.checkReservedStand(message)) gf_setStatusLine(message, true);
    rereadButton.enable(true);
    DESTINATION.enable(true);
}

void lf_flightNotRunning(LoopDriver& driver) {
    if (!loop.flightPaused) {
        lf_setLoopRunning(false);
        loop.flightPaused = true;
        loop.notRunningPolls = kNotRunningPolls;
        {
            std::lock_guard lock(simQueueMutex);
            positionFillBuffer->clear();
            positionSendBuffer->clear();
        }
        gf_logLine(fmt::format("{} Flight not running", gf_timeOfDayNow()));
    }
    driver.processAddingStack();
    loop.notRunningPolls -= 1;
    if (loop.notRunningPolls % kNotRunningPolls == 0) {
        lf_handleRereadRequest(driver);
        driver.sendOwnPosition();
    }
    if (loop.notRunningPolls < 1) {
        loop.notRunningPolls = kNotRunningPolls;
        lf_refreshPanelCounts(driver);
        timeSlot.exchange(gf_weekdayAndHalfHour());
    }
}

void lf_periodicTasks(LoopDriver& driver, int32_t n) {
    if (staticRenewalPending.load()) {
        if (loop.staticRenewalStage) {
            loop.staticRenewalStage = false;
            gf_clearErrorStatus();
            gf_clearStatusLine();
            if (driver.parkAirportHasStands()) driver.adjustParking();
            staticRenewalPending.exchange(false);
        } else {
            loop.staticRenewalStage = true;
            driver.setStaticParkingBusy();
            driver.collectCallsigns();
        }
    }
    if (mainWindow.trafficReaderLight.load() == kReaderNoData || mainWindow.qnhReaderLight.load() == kReaderNoData)
        driver.checkReadersAlive();
    if (n % kAutoRangeSeconds != 0) return;
    if (AUTO_RANGE.value.load()) driver.updateAutoRange();
    if (clearUnmatchedRequest.exchange(false)) driver.clearUnmatchedAircraft();
    if (n % kMinuteSeconds != 0) return;
    const int32_t minutes = n / kMinuteSeconds;
    mainWindow.renewalMinutes.store((minutes / kRenewalMinutes + 1) * kRenewalMinutes - minutes);
    gf_invalidateArea(WindowArea::Options);
    if (n % kRenewalSeconds != 0) return;
    driver.logUnmatchedAircraft();
    if (driver.staticParkingOn() && !INITIAL_LOAD_ONLY.value.load() && !staticRenewalPending.load())
        staticRenewalPending.exchange(true);
    if (n % kDaySeconds != 0) return;
    secondCount.store(0);
    driver.liveryMatchingSummary();
    driver.clearRequestedLiveryTitles();
}

void lf_oneSecond(LoopDriver& driver) {
    if (loop.flightPaused) {
        loop.flightPaused = false;
        gf_logLine(fmt::format("{} Flight resumed", gf_timeOfDayNow()));
        lf_setLoopRunning(true);
    }
    gf_statusLineTick();
    lf_refreshPanelCounts(driver);
    timeSlot.exchange(gf_weekdayAndHalfHour());
    secondCount.fetch_add(1);

    // An id whose aircraft is gone is dropped with the rest: it must not hold up the queue.
    if (const auto id = driver.takeDuplicateCheckId()) driver.checkDuplicatesOf(*id);

    if (flushStaticRequest.load()) {
        driver.flushStaticAircraft();
        flushStaticRequest.exchange(false);
        if (!INITIAL_LOAD_ONLY.value.load()) {
            INITIAL_LOAD_ONLY.value.store(true);
            INITIAL_LOAD_ONLY.refresh();
        }
    }
    lf_collisionAvoidance(driver);
    lf_liveParkedCollisionAvoidance(driver);
    lf_serveBlockCallsign(driver);
}

bool lf_tick(LoopDriver& driver, int32_t driverTicks) {
    // Tested on every wake: a close click ends the loop even when the
    // simulator's once-per-second data stops coming.
    if (gf_isStopping()) return false;
    lf_serveWindowRequests(driver);
    if (!lf_trafficRuns()) {
        const LoopStageScope stage(LoopStage::Paused);
        lf_flightNotRunning(driver);
        return !gf_isStopping();
    }
    for (int32_t i = 0; i < driverTicks; ++i) {
        if (i > 0 && gf_isStopping()) return false;
        driver.handleAddingStack();
    }
    if (!loop.staticRenewalStage) driver.handleParkAirportAnswers();
    bool due = true;
    if (!oneSecondTick.compare_exchange_strong(due, false)) return true;
    const LoopStageScope stage(LoopStage::OneSecond);
    lf_oneSecond(driver);
    if (gf_isStopping()) return false;

    const int32_t n = secondCount.load();
    if (n % kQuarterMinute == 0) {
        driver.setTrafficReferencePosition(LatLon{userAircraft.latitude, userAircraft.longitude});
        if (professionalEdition.load()) driver.sendQs123(simZuluTime.load());
        if (driver.reservedStandNamed()) driver.removeAircraftAtStand();
        lf_handleRereadRequest(driver);
        lf_periodicTasks(driver, n);
        return true;
    }
    lf_countedSecondTasks(driver, n);
    return true;
}

bool lf_tick(LoopDriver& driver) { return lf_tick(driver, 1); }

void lf_mainLoop(LoopDriver& driver, LoopClock& clock) {
    driver.handleParkAirports(true);
    driver.checkReadersAlive();
    secondCount.store(0);
    TickSchedule ticks(kLoopPeriod);
    ticks.restart(clock.now());
    timeSlot.exchange(gf_weekdayAndHalfHour());
    lf_setLoopRunning(true);
    std::optional<LoopTiming> timing;
    if (const auto period = gf_loopTimingPeriodFromEnvironment()) {
        timing.emplace(*period, [&clock] { return clock.now(); });
        timing->attach();
    }
    const TimerResolution resolution;
    for (;;) {
        // Each wake falls on the time of the next tick; a late one runs every
        // tick whose time has come. A paused flight's polls are not made up.
        const LoopClock::time_point due = ticks.nextTick();
        if (timing) timing->beginWake(due);
        const LoopClock::time_point now = clock.now();
        int32_t driverTicks = 0;
        if (lf_trafficRuns()) {
            // The sleep ends with less than its millisecond step left: the
            // tick of that moment is due.
            driverTicks = ticks.takeDue(now + kSleepStep);
        } else {
            ticks.restart(now + kLoopPeriod);
        }
        const bool goOn = lf_tick(driver, driverTicks);
        if (timing) {
            if (const auto line = timing->endWake(driverTicks, ticks.takeGivenUp())) gf_logLine(*line);
        }
        if (!goOn) break;
        gf_sleepUntil(clock, ticks.nextTick());
    }
}

}  // namespace vorn
