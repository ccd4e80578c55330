#pragma once
// The simulator requests that live traffic makes besides the frame's queues.
// The program queues them for the SimClient thread, which sends them with
// SimConnect and reports a failed send itself (each returns true once
// queued); a test puts a simulator of its own in their place, whose false
// is reported here as a failed request.
#include <cstdint>
#include <string>

#include "simlink/sim_state.h"

namespace vorn {

class SimRequests {
public:
    virtual ~SimRequests() = default;
    // The aircraft within the radius (request 101, definition 404).
    virtual bool requestAcInRange(uint32_t radiusMeters) = 0;
    // The object's static centre of gravity, once (request 102, definition 405).
    virtual bool requestStaticCg(uint32_t objectId) = 0;
    // ALL_LIGHTS_TOGGLE to the object.
    virtual bool allLightsToggle(uint32_t objectId) = 0;
    // Gives the object the flight-plan file (narrow code-page path).
    virtual bool setFlightPlan(uint32_t objectId, const std::string& path) = 0;
    // Asks for the user aircraft's position (the reply comes later) and gives
    // the latest one; the program's is gf_requestUserAcPosition.
    virtual UserAircraftData requestUserAcPosition();
    // The object's spoiler handle and both throttle levers, in percent (definition 401).
    virtual bool setSpoilersThrottles(uint32_t objectId, double spoilerPercent, double throttlePercent) = 0;
};

// nullptr puts the SimConnect requests back.
void gf_setSimRequests(SimRequests* requests);
SimRequests& gf_simRequests();

}  // namespace vorn
