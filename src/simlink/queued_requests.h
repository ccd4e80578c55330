#pragma once
// The simulator requests that the worker makes while traffic runs: the
// aircraft in range, the user aircraft's position, and the requests about
// one AI object. The worker queues them under simQueueMutex and goes on, so
// that no tick of the main loop waits for a write to the simulator's link. A
// send that fails is logged and reported by the SimClient thread.
//
// The requests about one AI object (static CG, lights toggle, flight plan,
// levers) go out with the frame, in line with the client events queued around
// them and before the frame's removals: what the worker asks of an object
// reaches it in the order asked, and never after its removal (the flare's
// idle throttle event before the touchdown's reverse levers). The aircraft in
// range and the user position concern no AI object and go out after each
// dispatch.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "simlink/simconnect/sim_types.h"

namespace vorn {

enum class SimRequestKind : uint8_t {
    AcInRange,          // request 101, definition 404, within `radiusMeters`
    UserPosition,       // request 109, definition 403, once
    StaticCg,           // request 102, definition 405 of the object, once
    AllLightsToggle,    // ALL_LIGHTS_TOGGLE to the object
    FlightPlan,         // the flight-plan file `path` to the object
    SpoilersThrottles,  // definition 401 of the object: `spoilerPercent`, `throttlePercent` twice
};

struct SimRequest {
    SimRequestKind kind = SimRequestKind::UserPosition;
    uint32_t objectId = 0;
    uint32_t radiusMeters = 0;
    double spoilerPercent = 0;
    double throttlePercent = 0;
    std::string path;  // narrow code-page path
    // A request about an AI object: how many entries of clientEventQueue were
    // queued before it (set when queued).
    size_t clientEventsBefore = 0;
};

// Guarded by simQueueMutex: the aircraft in range and the user position
// (simRequestQueue), the requests about one AI object (objectRequestQueue).
extern std::vector<SimRequest> simRequestQueue;
extern std::vector<SimRequest> objectRequestQueue;

// Worker: appends the request to its queue (waits only for the queue's lock,
// which the SimClient thread holds just to take the queues).
void gf_queueSimRequest(SimRequest request);

// SimClient thread: sends every request of simRequestQueue in order when it
// gets the mutex without waiting; while a request error is flagged, drops them.
void lf_sendQueuedRequests();

// SimClient thread: sends one request; a send the client library refuses is
// logged and reported (the frame handler sends objectRequestQueue with it).
void lf_sendRequest(SimHandle handle, const SimRequest& request);

}  // namespace vorn
