/*
 * Carries work between the worker and the SimClient thread. The worker adds client events,
 * creations, removals and requests under simQueueMutex. Once per frame, lf_onFrame try-locks the
 * mutex, swaps the queues into gFrame and sends them after unlocking. Traffic news flows the other
 * way under simObjectEventMutex and is taken by swap. Creations stay in pendingCreates until the
 * simulator answers, refuses or times out, and a failed request drops further queued work and
 * stops the run.
 */
#include "simlink/sim_queues.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "core/log.h"
#include "core/loop_timing.h"
#include "core/panel/status_line.h"
#include "core/run_control/exit_reason.h"
#include "core/time_text.h"
#include "simlink/queued_requests.h"
#include "simlink/sim_ids.h"
#include "simlink/simconnect/simconnect.h"

namespace vorn {

// Guards the outgoing queues, the position buffers and their pointers, and latestUserData.
std::mutex simQueueMutex;
std::vector<ClientEventRequest> clientEventQueue;
std::vector<CreateAcRequest> createQueue;
std::vector<uint32_t> removeQueue;

namespace {
// The two position buffers swapped through positionFillBuffer and positionSendBuffer;
// gf_resetSimQueues points the fill pointer back to A and the send pointer back to B.
std::vector<AiPositionSet> gPositionBufferA;
std::vector<AiPositionSet> gPositionBufferB;
// SimClient thread: whether this run has logged held-back positions.
bool gPositionsHeldBack = false;

// SimClient thread only: what a frame took from the queues, sent after the
// mutex is released. Swapped with the queues, so both keep their room.
struct FrameSends {
    std::vector<AiPositionSet> positions;
    std::vector<ClientEventRequest> clientEvents;
    std::vector<SimRequest> objectRequests;
    std::vector<CreateAcRequest> creations;
    std::vector<uint32_t> removals;
};
// After each frame every list is empty, but it keeps its room for the next swap.
FrameSends gFrame;

// Room every list gets at the start of a traffic run.
constexpr size_t kReservedEntries = 256;
// Seconds before a restart after a failed request.
constexpr int32_t kRequestErrorRestartSeconds = 9;
}  // namespace

std::vector<AiPositionSet>* positionFillBuffer = &gPositionBufferA;
std::vector<AiPositionSet>* positionSendBuffer = &gPositionBufferB;

std::mutex simObjectEventMutex;
std::vector<SimObjectEvent> simObjectEvents;

std::vector<PendingCreate> pendingCreates;

std::unique_lock<std::mutex> gf_lockSimQueue() {
    // The scope marks the loop stage while waiting for the mutex, so time spent blocked shows in
    // the loop timing.
    const LoopStageScope stage(LoopStage::SimQueueLock);
    return std::unique_lock(simQueueMutex);
}

void gf_queueClientEvent(const ClientEventRequest& request) {
    const auto lock = gf_lockSimQueue();
    clientEventQueue.push_back(request);
}

void gf_queueLights(uint32_t objectId, const uint32_t values[7]) {
    static constexpr uint32_t kLightEvents[7] = {kClientNavLightsSet,     kClientBeaconLightsSet,
                                                 kClientLandingLightsSet, kClientTaxiLightsSet,
                                                 kClientStrobesSet,       kClientLogoLightsSet,
                                                 kClientCabinLightsSet};
    const auto lock = gf_lockSimQueue();
    // values[i] belongs to kLightEvents[i]: nav, beacon, landing, taxi, strobes, logo, cabin. One
    // lock keeps the seven events together in the queue.
    for (size_t i = 0; i < 7; ++i) clientEventQueue.push_back({objectId, kLightEvents[i], values[i]});
}

void gf_queueCabinLights(uint32_t objectId, uint32_t value) {
    gf_queueClientEvent({objectId, kClientCabinLightsSet, value});
}

void gf_queueCreateAc(const CreateAcRequest& request) {
    const auto lock = gf_lockSimQueue();
    createQueue.push_back(request);
}

UserAircraftData gf_requestUserAcPosition() {
    const auto lock = gf_lockSimQueue();
    // The request is not queued after a failure. The data returned is the last reply received, not
    // the one just requested.
    if (!simRequestFailed.load()) simRequestQueue.push_back({.kind = SimRequestKind::UserPosition});
    return latestUserData;
}

void gf_requestUserAcTitleAndModel() {
    std::lock_guard lock(simQueueMutex);
    const SimHandle handle = simConnectHandle.load();
    // These two requests are sent straight away under the mutex, and each failure reports the
    // error on its own.
    if (SimConnect_RequestDataOnSimObject(handle, kReqUserTitle, kDefUserTitle, kSimUserObjectId, kSimPeriodOnce) !=
        kSimOk) {
        gf_logMarked("SimConnect request user ac title fails");
        gf_onSimConnectRequestError();
    }
    if (SimConnect_RequestDataOnSimObject(handle, kReqUserModel, kDefUserModel, kSimUserObjectId, kSimPeriodOnce) !=
        kSimOk) {
        gf_logMarked("SimConnect reques user ac model fails");
        gf_onSimConnectRequestError();
    }
}

void gf_onSimConnectRequestError() {
    gf_setStatusLine("SimConnect request error", true);
    simRequestFailed.exchange(true);
    // The run stops with a 9 s restart delay. The failure flag makes lf_onFrame drop queued work
    // until gf_reserveSimQueues clears it.
    gf_requestStop(ExitReason::SimConnectError, kRequestErrorRestartSeconds);
}

void gf_pushSimObjectEvent(const SimObjectEvent& event) {
    std::lock_guard lock(simObjectEventMutex);
    simObjectEvents.push_back(event);
}

std::vector<SimObjectEvent> gf_takeSimObjectEvents() {
    std::vector<SimObjectEvent> taken;
    std::lock_guard lock(simObjectEventMutex);
    // The swap leaves the shared list empty and hands the caller all events in arrival order.
    taken.swap(simObjectEvents);
    return taken;
}

namespace {

void lf_dropQueuedLocked() {
    // The caller holds simQueueMutex. Only the send buffer is cleared; the fill buffer is left as
    // it is.
    positionSendBuffer->clear();
    clientEventQueue.clear();
    objectRequestQueue.clear();
    createQueue.clear();
    removeQueue.clear();
    simRequestQueue.clear();
}

void lf_sendPositions(SimHandle handle, std::vector<AiPositionSet>& positions) {
    // The warning is logged once per run; gf_reserveSimQueues resets the flag.
    if (gf_simConnectQueuedBytes(handle) > kPositionBacklogLimitBytes) {
        // The simulator takes the packets slower than they come: this frame's
        // positions stay back (the next ones supersede them), so the queue
        // does not grow without end nor hold the creations back.
        if (!gPositionsHeldBack) {
            gPositionsHeldBack = true;
            gf_logLine("The simulator takes the packets slower than they come: positions held back");
        }
        positions.clear();
        return;
    }
    const uint32_t user = userObjectId.load();
    for (const AiPositionSet& p : positions) {
        // The user aircraft and lower ids are never moved.
        if (p.objectId <= user) continue;
        // The order of the eight doubles must match the kDefAiPosition data definition.
        const double block[8] = {p.latitude, p.longitude,     p.pitch,       p.bank,
                                 p.heading,  p.altitude,      p.verticalSpeed, p.trueAirspeed};
        SimConnect_SetDataOnSimObject(handle, kDefAiPosition, p.objectId, 0, 0, kAiPositionBlockSize, block);
    }
    positions.clear();
}

void lf_sendClientEvent(SimHandle handle, const ClientEventRequest& e) {
    const bool flaps = e.eventId == kClientFlapsSet;
    // Flaps events are wrapped in a control release before sending and again after a successful
    // send.
    if (flaps) SimConnect_AIReleaseControl(handle, e.objectId, kReqAiReleaseControl);
    if (SimConnect_TransmitClientEvent(handle, e.objectId, e.eventId, e.value, kNotificationGroup, 0) == kSimOk) {
        if (flaps) SimConnect_AIReleaseControl(handle, e.objectId, kReqAiReleaseControl);
    } else {
        gf_setStatusLine(fmt::format("SimConnect TransmitClientEvent: {} fails", e.eventId), true);
    }
}

// The client events and the requests about AI objects, in the order they were
// queued: each request follows the client events queued before it.
void lf_sendClientEventsAndRequests(SimHandle handle, std::vector<ClientEventRequest>& events,
                                    std::vector<SimRequest>& requests) {
    size_t sent = 0;
    for (const SimRequest& r : requests) {
        // Example: events e0..e4, with requests r1 (clientEventsBefore 2) and r2 (4), go out as
        // e0, e1, r1, e2, e3, r2, e4. A count larger than the list is cut to its size.
        for (const size_t before = std::min(r.clientEventsBefore, events.size()); sent < before; ++sent)
            lf_sendClientEvent(handle, events[sent]);
        // After a failure the rest would fail as well and report it again.
        if (!simRequestFailed.load()) lf_sendRequest(handle, r);
    }
    // Events queued after the last request are sent after all requests.
    for (; sent < events.size(); ++sent) lf_sendClientEvent(handle, events[sent]);
    events.clear();
    requests.clear();
}

void lf_sendRemovals(SimHandle handle, std::vector<uint32_t>& removals) {
    const uint32_t user = userObjectId.load();
    for (const uint32_t id : removals) {
        // Removing the user aircraft or a lower id is refused and logged.
        if (id <= user) {
            gf_logMarked(fmt::format("SimConnect call to remove ac with objectid {}", id));
            continue;
        }
        if (SimConnect_AIRemoveObject(handle, id, kReqAiRemove) != kSimOk) {
            gf_logMarked(
                fmt::format("{} !SimConnect call to remove AI ac from sim failed, id {}?", gf_timeOfDayNow(), id));
            gf_onSimConnectRequestError();
        }
    }
    removals.clear();
}

}  // namespace

void lf_createAcInSim(const CreateAcRequest& request) {
    const SimHandle handle = simConnectHandle.load();
    const std::string title(request.containerTitle);
    if (SimConnect_AICreateNonATCAircraft(handle, title.c_str(), request.callsign.c_str(), request.position,
                                          kReqAiCreate) != kSimOk) {
        gf_logMarked(fmt::format("! Simcon call to create ac in sim failed, hexid:{}, liv: '{}', callsign: {})",
                                 request.key, title, request.callsign));
        gf_onSimConnectRequestError();
        return;
    }
    uint32_t sendId = 0;
    // The send id lets lf_onException match a refused creation. It stays 0 when unknown, and such
    // a record is then found only by callsign or timeout.
    if (SimConnect_GetLastSentPacketID(handle, &sendId) != kSimOk) {
        gf_logMarked("GetLastSentPacketID");
        sendId = 0;
    }
    // The callsign is kept for matching the aircraft's first in-range reply in the dispatcher.
    pendingCreates.push_back({sendId, request.key, request.callsign, std::chrono::steady_clock::now()});
}

void lf_expirePendingCreates(std::chrono::steady_clock::time_point now) {
    // Any creation older than kPendingCreateTimeout is logged and dropped, so its later appearance
    // is treated as not spawned by the program.
    std::erase_if(pendingCreates, [&](const PendingCreate& p) {
        if (now - p.sentAt < kPendingCreateTimeout) return false;
        gf_logMarked(fmt::format("Creation of '{}' (send id {}) never answered by the simulator, given up",
                                 p.callsign, p.sendId));
        return true;
    });
}

void lf_onFrame() {
    if (!pendingCreates.empty()) lf_expirePendingCreates(std::chrono::steady_clock::now());
    {
        // The mutex is held only to take the queues: the worker never waits
        // for the writes to the simulator's link.
        std::unique_lock lock(simQueueMutex, std::try_to_lock);
        // When the worker holds the mutex, this frame sends nothing; the queues wait for the next
        // frame.
        if (!lock.owns_lock()) return;
        if (simRequestFailed.load()) {
            // After a failed request, all queued work is discarded each frame instead of sent.
            lf_dropQueuedLocked();
            return;
        }
        // The swaps move the queued work out in constant time and give the queues the frame lists'
        // empty room back.
        gFrame.positions.swap(*positionSendBuffer);
        gFrame.clientEvents.swap(clientEventQueue);
        gFrame.objectRequests.swap(objectRequestQueue);
        gFrame.creations.swap(createQueue);
        gFrame.removals.swap(removeQueue);
    }
    const SimHandle handle = simConnectHandle.load();
    lf_sendPositions(handle, gFrame.positions);
    lf_sendClientEventsAndRequests(handle, gFrame.clientEvents, gFrame.objectRequests);
    // A failed creation flags the failure; the rest of this frame still goes out.
    for (const CreateAcRequest& request : gFrame.creations) lf_createAcInSim(request);
    gFrame.creations.clear();
    lf_sendRemovals(handle, gFrame.removals);
}

void gf_reserveSimQueues() {
    {
        std::lock_guard lock(simQueueMutex);
        for (auto* list : {&gPositionBufferA, &gPositionBufferB}) {
            // Room is only grown, never shrunk, so lists kept from an earlier run stay as large as
            // they became.
            if (list->capacity() < kReservedEntries) list->reserve(kReservedEntries);
        }
        if (createQueue.capacity() < kReservedEntries) createQueue.reserve(kReservedEntries);
        if (removeQueue.capacity() < kReservedEntries) removeQueue.reserve(kReservedEntries);
        if (simRequestQueue.capacity() < kReservedEntries) simRequestQueue.reserve(kReservedEntries);
        if (objectRequestQueue.capacity() < kReservedEntries) objectRequestQueue.reserve(kReservedEntries);
    }
    if (pendingCreates.capacity() < kReservedEntries) pendingCreates.reserve(kReservedEntries);
    gPositionsHeldBack = false;
    // Clearing the failure flag lets the new run queue and send requests again.
    simRequestFailed.exchange(false);
}

void gf_resetSimQueues() {
    {
        // The event mutex is released before the queue mutex is taken, so the two are never held
        // together here.
        std::lock_guard lock(simObjectEventMutex);
        simObjectEvents.clear();
    }
    std::lock_guard lock(simQueueMutex);
    gPositionBufferA.clear();
    gPositionBufferB.clear();
    positionFillBuffer = &gPositionBufferA;
    positionSendBuffer = &gPositionBufferB;
    clientEventQueue.clear();
    objectRequestQueue.clear();
    createQueue.clear();
    removeQueue.clear();
    simRequestQueue.clear();
    pendingCreates.clear();
}

}  // namespace vorn
