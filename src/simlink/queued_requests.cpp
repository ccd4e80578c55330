/*
 * Holds the worker's simulator requests in two queues under simQueueMutex. Requests about no AI
 * object go to simRequestQueue, which the SimClient thread drains after each dispatch. Requests
 * about one object go to objectRequestQueue, tagged with their place among the client events. Each
 * send maps the request kind to one client library call; a refused send is logged and, except for
 * a flight plan, reported as a request error.
 */
#include "simlink/queued_requests.h"

#include <mutex>

#include <fmt/format.h>

#include "core/log.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_queues.h"
#include "simlink/sim_state.h"
#include "simlink/simconnect/simconnect.h"

namespace vorn {

std::vector<SimRequest> simRequestQueue;
std::vector<SimRequest> objectRequestQueue;

namespace {

// SimClient thread only: the requests taken from the queue, sent without the lock.
std::vector<SimRequest> gTakenRequests;

// Sends one request; false when the client library refuses it.
bool lf_send(SimHandle handle, const SimRequest& r) {
    switch (r.kind) {
        case SimRequestKind::AcInRange:
            return SimConnect_RequestDataOnSimObjectType(handle, kReqAiInRange, kDefAiInRange, r.radiusMeters,
                                                         kSimObjectTypeAircraft) == kSimOk;
        case SimRequestKind::UserPosition:
            return SimConnect_RequestDataOnSimObject(handle, kReqUserPosition, kDefUserAircraft, kSimUserObjectId,
                                                     kSimPeriodOnce) == kSimOk;
        case SimRequestKind::StaticCg:
            return SimConnect_RequestDataOnSimObject(handle, kReqAiStatic, kDefAiStatic, r.objectId,
                                                     kSimPeriodOnce) == kSimOk;
        case SimRequestKind::AllLightsToggle:
            return SimConnect_TransmitClientEvent(handle, r.objectId, kClientAllLightsToggle, 0, kNotificationGroup,
                                                  0) == kSimOk;
        case SimRequestKind::FlightPlan:
            return SimConnect_AISetAircraftFlightPlan(handle, r.objectId, r.path.c_str(), kReqAiFlightPlan) == kSimOk;
        case SimRequestKind::SpoilersThrottles: {
            // The order follows definition 401 as added in sim_client.cpp: spoilers, then both
            // engines' throttle levers with the one value, 24 bytes in all.
            const double data[3] = {r.spoilerPercent, r.throttlePercent, r.throttlePercent};
            return SimConnect_SetDataOnSimObject(handle, kDefSpoilersThrottles, r.objectId, 0, 0, sizeof data,
                                                 data) == kSimOk;
        }
    }
    // Reached only for a kind value outside the enumerators.
    return false;
}

void lf_reportFailure(const SimRequest& r) {
    switch (r.kind) {
        case SimRequestKind::AcInRange: gf_logMarked("SimConnect request ac within range fails"); break;
        case SimRequestKind::UserPosition: gf_logMarked("SimConnect request user ac position fails"); break;
        case SimRequestKind::StaticCg: gf_logMarked("SimConnect request StaticCG fails"); break;
        case SimRequestKind::AllLightsToggle: gf_logMarked("SimConnect gf_allLightsToggle fails"); break;
        case SimRequestKind::SpoilersThrottles: gf_logMarked("SimConnect set spoilers and throttles fails"); break;
        // A flight-plan failure returns before gf_onSimConnectRequestError, so it never sets off
        // the request-error handling.
        case SimRequestKind::FlightPlan:
            // The aircraft flies on without it, as when its file could not be written.
            gf_logMarked(fmt::format("SimConnect: the flight plan '{}' was not given to object {}", r.path, r.objectId));
            return;
    }
    gf_onSimConnectRequestError();
}

bool lf_isAboutAnObject(SimRequestKind kind) {
    return kind != SimRequestKind::AcInRange && kind != SimRequestKind::UserPosition;
}

}  // namespace

void gf_queueSimRequest(SimRequest request) {
    const auto lock = gf_lockSimQueue();
    if (!lf_isAboutAnObject(request.kind)) {
        simRequestQueue.push_back(std::move(request));
        return;
    }
    // Records how many client events came before this request, e.g. 3 when three are queued. The
    // frame handler can then send it after those three and before any event queued later.
    request.clientEventsBefore = clientEventQueue.size();
    objectRequestQueue.push_back(std::move(request));
}

void lf_sendRequest(SimHandle handle, const SimRequest& request) {
    if (!lf_send(handle, request)) lf_reportFailure(request);
}

void lf_sendQueuedRequests() {
    {
        // try_to_lock keeps this thread from waiting on the worker. When the lock is busy, the
        // requests stay queued for the next pass about a millisecond later.
        std::unique_lock lock(simQueueMutex, std::try_to_lock);
        if (!lock.owns_lock()) return;
        if (simRequestFailed.load()) {
            simRequestQueue.clear();
            return;
        }
        if (simRequestQueue.empty()) return;
        gTakenRequests.swap(simRequestQueue);
    }
    const SimHandle handle = simConnectHandle.load();
    for (const SimRequest& r : gTakenRequests) {
        // After a failure the rest would fail as well and report it again.
        if (simRequestFailed.load()) break;
        lf_sendRequest(handle, r);
    }
    gTakenRequests.clear();
}

}  // namespace vorn
