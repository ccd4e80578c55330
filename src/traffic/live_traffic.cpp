#include "traffic/live_traffic.h"

namespace vorn {

Snapshot<LatLon> trafficReferencePosition;

// Until live traffic exists there are no aircraft: nothing to drive, count,
// remove or check, and no ghost callsigns.
void gf_reserveTrafficVectors() {}
void gf_handleAddingStack() {}
void gf_processAddingStack() {}
std::vector<AircraftView> gf_liveAircraftViews() { return {}; }
std::vector<AircraftView> gf_staticAircraftViews() { return {}; }
AircraftCounts gf_aircraftCounts() { return {}; }
void gf_removeAircraftFromSim(uint32_t) {}
void gf_removeAircraftAtStand() {}
std::optional<uint32_t> gf_takeDuplicateCheckId() { return std::nullopt; }
void gf_checkDuplicatesOf(uint32_t) {}
void gf_flushStaticAircraft() {}
void gf_collisionAvoidanceWithStatic(uint32_t) {}
void gf_queueParkedNavLights(bool) {}
void gf_enforceMaxLive() {}
void gf_clearTrafficAndParking() {}
void gf_clearGhostCallsigns() {}

}  // namespace vorn
