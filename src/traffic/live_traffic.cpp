#include "traffic/live_traffic.h"

#include "simlink/sim_queues.h"
#include "simlink/sim_state.h"
#include "traffic/tcp_link.h"

namespace vorn {

Snapshot<LatLon> trafficReferencePosition;

namespace {
// The driver's wakes between two position reports to the live-traffic application.
constexpr uint32_t kOwnPositionTicks = 100;
uint32_t driverTicks = 0;  // worker thread only
}  // namespace

// Until live traffic exists the driver only reports the user position about
// once a second and refreshes the user aircraft it reads.
void gf_handleAddingStack() {
    if (++driverTicks % kOwnPositionTicks != 0) return;
    gf_sendOwnPosition();
    userAircraft = gf_requestUserAcPosition();
}

// Until live traffic exists there are no aircraft: nothing else to drive,
// count, remove or check, and no ghost callsigns.
void gf_reserveTrafficVectors() {}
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
void gf_removeLiveAircraftForLostLink() {}
void gf_clearTrafficAndParking() {}
void gf_clearGhostCallsigns() {}

}  // namespace vorn
