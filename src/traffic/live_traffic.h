#pragma once
// The live and static aircraft of a run: what the main loop, closing down and
// the restart ask of them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/snapshot.h"

namespace vorn {

// What the main loop's checks read of one live or static aircraft.
struct AircraftView {
    uint32_t id = 0;  // live: the report's number (above 10000); static: 1..9999
    std::string callsign;
    std::string registration;
    LatLon position;
    double altitudeFt = 0.0;
    double headingRad = 0.0;  // true heading
    double halfSpanNm = 0.0;  // half wing span of its aircraft type
    bool onGround = false;
    bool active = false;         // its simulator object exists
    bool taxiOrParking = false;  // phase taxi or parking
    bool movedSinceCheck = false;  // moved since its last check against the static aircraft
};

// How many aircraft the panel counts.
struct AircraftCounts {
    int movingLive = 0;
    int parkedLive = 0;
    int staticParked = 0;
};

// The traffic side's copy of the user aircraft's position: written by the
// worker, read by the Traffic Reader.
extern Snapshot<LatLon> trafficReferencePosition;

// Room for the live-traffic containers of a run.
void gf_reserveTrafficVectors();
// The per-wake driver: object events, live aircraft updates, creation and
// removal pacing, incoming reports, the request for aircraft in range.
void gf_handleAddingStack();
// One step of the adding stack (also while the simulation is paused).
void gf_processAddingStack();

// The live and the static aircraft, in their vector order.
std::vector<AircraftView> gf_liveAircraftViews();
std::vector<AircraftView> gf_staticAircraftViews();
AircraftCounts gf_aircraftCounts();
// Removes one live or static aircraft from the simulator.
void gf_removeAircraftFromSim(uint32_t id);
// Removes the active static aircraft on the user's reserved stand, or else an
// active parked live aircraft on it.
void gf_removeAircraftAtStand();
// The front id of the duplicate-check queue, taken off the queue.
std::optional<uint32_t> gf_takeDuplicateCheckId();
// Duplicate check of one live aircraft (coupled-callsign search once, then
// same registration or callsign); nothing when no such aircraft exists.
void gf_checkDuplicatesOf(uint32_t id);
// Removes every static parked aircraft.
void gf_flushStaticAircraft();
// Keeps a taxiing or parking live aircraft clear of the static aircraft.
void gf_collisionAvoidanceWithStatic(uint32_t id);
// Queues the nav-lights event (on: 1, off: 0) for every active static
// aircraft and every active live aircraft in phase parked.
void gf_queueParkedNavLights(bool on);
// Removes the farthest active live aircraft above MAX_LIVE_SEL.
void gf_enforceMaxLive();

// The live-traffic application is gone: every active live aircraft is removed
// from the simulator, and one still being added has its queued creation
// withdrawn (its record erased) or is removed as soon as the simulator reports
// it.
void gf_removeLiveAircraftForLostLink();

// Empties the live and static aircraft records and the parking state.
void gf_clearTrafficAndParking();
// Empties the list of ghost callsigns.
void gf_clearGhostCallsigns();

}  // namespace vorn
