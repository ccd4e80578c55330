/*
 * Runs the SimClient thread. It opens the simulator link, retrying every 100 ms, and registers
 * system events, data definitions, client events and the notification group on each new handle. It
 * then dispatches about every millisecond and sends the worker's queued requests between
 * dispatches. A lost link, a quit or an escaping exception marks the simulator as gone, while a
 * stop request only ends the loop. Whatever the ending, lf_closeSimClient stores the user's stand,
 * clears the connected state and closes the handle. The thread lives in one slot behind
 * gSlotMutex, which start, stop and join share.
 */
#include "simlink/sim_client.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "core/log.h"
#include "core/panel/panel_state.h"
#include "core/panel/status_line.h"
#include "core/panel/window_area.h"
#include "core/run_control/stop_causes.h"
#include "core/run_flags.h"
#include "core/settings.h"
#include "core/sim_version.h"
#include "core/user_error.h"
#include "simlink/queued_requests.h"
#include "simlink/sim_dispatch.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_queues.h"
#include "simlink/sim_state.h"
#include "simlink/simconnect/simconnect.h"
#include "simlink/timer_resolution.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;

constexpr auto kOpenRetry = 100ms;
constexpr auto kDispatchPace = 1ms;
// After an error whose message begins with "791" the link is given up this much later.
constexpr auto kLostSimWait = 10s;
constexpr auto kLostSimWaitStep = 100ms;
// The user object's id after a restart.
constexpr uint32_t kRestartUserObjectId = 2;

// One id and name pair, used both for system event subscriptions and for client event mappings.
struct SystemEventSpec {
    uint32_t id;
    const char* name;
};
constexpr SystemEventSpec kSystemEvents[] = {
    {kEventSim, "Sim"},
    {kEventObjectAdded, "ObjectAdded"},
    {kEventObjectRemoved, "ObjectRemoved"},
    {kEventPositionChanged, "PositionChanged"},
    {kEventFlightLoaded, "FlightLoaded"},
    {kEventFrame, "Frame"},
};

struct DatumSpec {
    uint32_t definition;
    const char* name;
    const char* units;
    uint32_t type;
};
// Each row is added to its definition in table order, and that order sets the layout of the data
// exchanged. kDefAiPosition is eight doubles (64 bytes); kDefSpoilersThrottles is three doubles,
// matching the array lf_send fills.
constexpr DatumSpec kData[] = {
    {kDefUserTitle, "TITLE", "", kSimDatumStringV},
    {kDefUserModel, "ATC MODEL", "", kSimDatumString32},
    {kDefUserOnGround, "SIM ON GROUND", "Bool", kSimDatumInt64},
    {kDefAiPosition, "Plane Latitude", "degree", kSimDatumFloat64},
    {kDefAiPosition, "Plane Longitude", "degree", kSimDatumFloat64},
    {kDefAiPosition, "Plane Pitch degrees", "radians", kSimDatumFloat64},
    {kDefAiPosition, "Plane Bank degrees", "radians", kSimDatumFloat64},
    {kDefAiPosition, "Plane Heading degrees true", "radians", kSimDatumFloat64},
    {kDefAiPosition, "Plane Altitude", "feet", kSimDatumFloat64},
    {kDefAiPosition, "Vertical Speed", "feet per second", kSimDatumFloat64},
    {kDefAiPosition, "Airspeed True", "knots", kSimDatumFloat64},
    {kDefUserAircraft, "Plane Latitude", "degree", kSimDatumFloat64},
    {kDefUserAircraft, "Plane Longitude", "degree", kSimDatumFloat64},
    {kDefUserAircraft, "Plane Pitch degrees", "radians", kSimDatumFloat64},
    {kDefUserAircraft, "Plane Bank degrees", "radians", kSimDatumFloat64},
    {kDefUserAircraft, "Plane Heading degrees true", "radians", kSimDatumFloat64},
    {kDefUserAircraft, "Plane Altitude", "feet", kSimDatumFloat64},
    {kDefUserAircraft, "Plane Alt Above Ground", "feet", kSimDatumFloat64},
    {kDefUserAircraft, "Ground Velocity", "knots", kSimDatumFloat64},
    {kDefUserAircraft, "ZULU TIME", "Seconds", kSimDatumInt64},
    {kDefUserAircraft, "ZULU DAY OF YEAR", "Number", kSimDatumInt64},
    {kDefUserAircraft, "ZULU YEAR", "Number", kSimDatumInt64},
    {kDefUserAircraft, "LIGHT STATES", "Mask", kSimDatumInt64},
    {kDefAiStatic, "Static CG to Ground", "feet", kSimDatumFloat64},
    {kDefAiStatic, "Static Pitch", "radians", kSimDatumFloat64},
    {kDefLightOnStates, "Light On States", "Mask", kSimDatumInt64},
    {kDefAiInRange, "Plane Alt Above Ground", "feet", kSimDatumFloat64},
    {kDefAiInRange, "Ground Altitude", "feet", kSimDatumFloat64},
    {kDefAiInRange, "SIM ON GROUND", "Bool", kSimDatumInt64},
    {kDefAiInRange, "ATC ID", "", kSimDatumString32},
    {kDefSpoilersThrottles, "SPOILERS HANDLE POSITION", "percent", kSimDatumFloat64},
    {kDefSpoilersThrottles, "GENERAL ENG THROTTLE LEVER POSITION:1", "percent", kSimDatumFloat64},
    {kDefSpoilersThrottles, "GENERAL ENG THROTTLE LEVER POSITION:2", "percent", kSimDatumFloat64},
};
constexpr uint32_t kUnusedDatumId = 0xFFFFFFFFu;  // datum id -1

constexpr SystemEventSpec kClientEvents[] = {
    {kClientGearSet, "GEAR_SET"},
    {kClientEngineAutoStart, "ENGINE_AUTO_START"},
    {kClientEngineAutoShutdown, "ENGINE_AUTO_SHUTDOWN"},
    {kClientThrottleSet, "THROTTLE_SET"},
    {kClientFlapsSet, "FLAPS_SET"},
    {kClientSpoilersSet, "SPOILERS_SET"},
    {kClientNavLightsSet, "NAV_LIGHTS_SET"},
    {kClientBeaconLightsSet, "BEACON_LIGHTS_SET"},
    {kClientLandingLightsSet, "LANDING_LIGHTS_SET"},
    {kClientTaxiLightsSet, "TAXI_LIGHTS_SET"},
    {kClientStrobesSet, "STROBES_SET"},
    {kClientLogoLightsSet, "LOGO_LIGHTS_SET"},
    {kClientCabinLightsSet, "CABIN_LIGHTS_SET"},
    {kClientAllLightsToggle, "ALL_LIGHTS_TOGGLE"},
    {kClientFreezeLatLonSet, "FREEZE_LATITUDE_LONGITUDE_SET"},
    {kClientFreezeAltitudeSet, "FREEZE_ALTITUDE_SET"},
    {kClientFreezeAttitudeSet, "FREEZE_ATTITUDE_SET"},
};

// Every client event but ENGINE_AUTO_START joins the notification group; that one is mapped but
// left out.
constexpr uint32_t kGroupMembers[] = {
    kClientNavLightsSet,      kClientBeaconLightsSet, kClientLandingLightsSet, kClientTaxiLightsSet,
    kClientStrobesSet,        kClientLogoLightsSet,   kClientCabinLightsSet,   kClientAllLightsToggle,
    kClientFlapsSet,          kClientSpoilersSet,     kClientGearSet,          kClientEngineAutoShutdown,
    kClientThrottleSet,       kClientFreezeLatLonSet, kClientFreezeAltitudeSet, kClientFreezeAttitudeSet,
};

// Guards only gSimClientThread; the thread's own work uses simQueueMutex.
std::mutex gSlotMutex;
std::jthread gSimClientThread;

void lf_addClientEventToGroup(SimHandle handle, uint32_t eventId) {
    // The last argument adds the event as maskable.
    SimConnect_AddClientEventToNotificationGroup(handle, kNotificationGroup, eventId, true);
}

// Runs after every successful open, since each new handle starts without subscriptions,
// definitions or mappings.
void lf_setupSimConnect(SimHandle handle) {
    for (const auto& e : kSystemEvents) SimConnect_SubscribeToSystemEvent(handle, e.id, e.name);
    for (const auto& d : kData)
        SimConnect_AddToDataDefinition(handle, d.definition, d.name, d.units, d.type, 0.0f, kUnusedDatumId);
    for (const auto& e : kClientEvents) SimConnect_MapClientEventToSimEvent(handle, e.id, e.name);
    for (const uint32_t member : kGroupMembers) lf_addClientEventToGroup(handle, member);
    SimConnect_SetNotificationGroupPriority(handle, kNotificationGroup, kSimGroupPriorityHighest);
}

// Dispatches every millisecond, and sends the worker's queued requests, until
// the stop token is set (false) or the link is lost: a failed dispatch or
// QUIT (true).
bool lf_dispatchUntilStopped(SimHandle handle, const std::stop_token& stopToken) {
    const TimerResolution resolution;
    while (!stopToken.stop_requested()) {
        const SimResult result = SimConnect_CallDispatch(handle, lf_dispatchProc, nullptr);
        // The quit flag is checked before the result, so a QUIT seen in this dispatch ends the
        // loop even when the call itself succeeded.
        if (simQuitReceived) {
            gf_logMarked("SimConnect: the simulator quit");
            return true;
        }
        if (result != kSimOk) {
            gf_logMarked(fmt::format("SimConnect: link lost (0x{:08X})", static_cast<uint32_t>(result)));
            return true;
        }
        // Queued requests go out between dispatches, on the same thread that dispatches.
        lf_sendQueuedRequests();
        std::this_thread::sleep_for(kDispatchPace);
    }
    // A stop request returns false. The caller's loop then also sees the stop and ends without
    // marking the simulator as lost.
    return false;
}

void lf_simLost() {
    simRunning.exchange(false);
    gf_simNoLongerConnected();
}

void lf_closeSimClient() {
    try {
        // Remembering the stand may throw; it is caught so the link is still closed below.
        lf_rememberUserStand();
    } catch (const std::exception& e) {
        gf_logMarked(fmt::format("SimClient: the user's stand was not kept: {}", e.what()));
    }
    simConnected.store(false);
    mainWindow.simLight.store(false);
    gf_invalidateArea(WindowArea::Panel);
    SimHandle handle = nullptr;
    {
        // Taking the handle by exchange lets only the first call close it. A later call finds null
        // and returns after clearing the flags again.
        std::lock_guard lock(simQueueMutex);
        handle = simConnectHandle.exchange(nullptr);
    }
    if (handle == nullptr) return;
    if (SimConnect_Close(handle) == kSimOk) {
        gf_logLine("SimConnect closed ok");
    } else {
        gf_logMarked("Closing SimConnect failed?!");
    }
}

void lf_runSimClient(const std::stop_token& stopToken) {
    // A stop request also ends a connect that waits for the simulator.
    const SimConnectOpenStop openStop(stopToken);
    bool firstPass = true;
    // Each failed open sleeps 100 ms and tries again, until a stop request or the program's
    // stopping state ends the loop.
    while (!gf_isStopping() && !stopToken.stop_requested()) {
        // The waiting status and the log separator are written once per thread, not once per
        // retry.
        if (firstPass) {
            firstPass = false;
            gf_setStatusLine(fmt::format("Waiting for Prepar3Dv{} ...", gf_getSimVersion()), true);
            gf_logLine("\r\n");
            gf_invalidateArea(WindowArea::Status);
        }
        SimHandle handle = nullptr;
        // A negative result is a failed open. The handle is published only after a successful one.
        if (SimConnect_Open(&handle, kSimClientName, nullptr, 0, nullptr, 0) < 0) {
            std::this_thread::sleep_for(kOpenRetry);
            continue;
        }
        {
            // Stored under simQueueMutex, the same lock lf_closeSimClient takes to clear it.
            std::lock_guard lock(simQueueMutex);
            simConnectHandle.store(handle);
        }
        lf_setupSimConnect(handle);
        if (lf_dispatchUntilStopped(handle, stopToken)) {
            // A dead link is never dispatched again: the run ends as for a closed simulator.
            lf_simLost();
            return;
        }
    }
}

}  // namespace

// Reserves 256 ids only when the capacity is below that, so a second call neither shrinks nor
// reallocates.
void gf_initSimClient(uint32_t majorVersion) {
    simMajorVersion = majorVersion;
    if (addedObjectIds.capacity() < 256) addedObjectIds.reserve(256);
    gf_reserveSimQueues();
}

void gf_simClientThread(std::stop_token stopToken) {
    try {
        lf_runSimClient(stopToken);
    } catch (const UserErrorException& e) {
        gf_setErrorStatus(e.what());
        // A "791" error waits up to 10 s in 100 ms steps before the loss is marked, ending early
        // on a stop. A stop after 2.35 s ends the wait at 2.4 s. Other user errors only set the
        // status.
        if (std::strncmp(e.what(), "791", 3) == 0) {
            for (auto waited = 0ms; waited < kLostSimWait && !stopToken.stop_requested(); waited += kLostSimWaitStep)
                std::this_thread::sleep_for(kLostSimWaitStep);
            lf_simLost();
        }
    } catch (const std::exception& e) {
        gf_setErrorStatus(e.what());
        lf_simLost();
    } catch (...) {
        gf_setErrorStatus("Exception in SimClient");
        lf_simLost();
    }
    // Runs after every ending, normal or thrown, so the flags are cleared and a stored handle is
    // closed.
    lf_closeSimClient();
}

// The slot's thread, taken out of the slot: it is joined without the slot's
// mutex held, so a stop request never waits behind a join.
std::jthread lf_takeSimClient() {
    std::lock_guard lock(gSlotMutex);
    return std::move(gSimClientThread);
}

void gf_startSimClient() {
    // The old thread is taken out, stopped and joined before the new one is created, so the new
    // thread starts only after the old one has ended.
    std::jthread previous = lf_takeSimClient();
    if (previous.joinable()) {
        previous.request_stop();
        previous.join();
    }
    std::lock_guard lock(gSlotMutex);
    // jthread passes its own stop token as the first argument of gf_simClientThread.
    gSimClientThread = std::jthread(gf_simClientThread);
}

void gf_requestSimClientStop() {
    std::lock_guard lock(gSlotMutex);
    if (gSimClientThread.joinable()) gSimClientThread.request_stop();
}

void gf_joinSimClient() {
    // The slot is left empty, so a later join or stop request does nothing.
    std::jthread thread = lf_takeSimClient();
    if (thread.joinable()) thread.join();
}

// Restores the link's shared state for a new run. The version comes from P3D_VERSION, the user
// object id becomes 2 and the half wingspan NaN. latestUserData is cleared under simQueueMutex.
void gf_resetSimLinkForRestart() {
    simMajorVersion = static_cast<uint32_t>(P3D_VERSION.value.load());
    userDataValid.store(false);
    gf_resetSimQueues();
    gf_resetSimDispatch();
    simRunning.store(false);
    simConnectHandle.store(nullptr);
    userObjectId.store(kRestartUserObjectId);
    userHalfWingspan.store(std::nan(""));
    simRequestFailed.store(false);
    {
        std::lock_guard lock(simQueueMutex);
        latestUserData = {};
    }
}

}  // namespace vorn
