#pragma once
// The simulator requests that the worker makes while traffic runs: the
// aircraft in range, the user aircraft's position, and the requests about
// one AI object. The worker queues them under simQueueMutex and goes on; the
// SimClient thread sends them after each dispatch, so that no tick of the
// main loop waits for a write to the simulator's link. A send that fails is
// logged and reported by the SimClient thread.
#include <cstdint>
#include <string>
#include <vector>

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
};

// Guarded by simQueueMutex.
extern std::vector<SimRequest> simRequestQueue;

// Worker: appends the request (waits only for the queue's lock, which the
// SimClient thread holds just to take the queues).
void gf_queueSimRequest(SimRequest request);

// SimClient thread: sends every queued request in order when it gets the
// mutex without waiting; while a request error is flagged, drops them.
void lf_sendQueuedRequests();

}  // namespace vorn
