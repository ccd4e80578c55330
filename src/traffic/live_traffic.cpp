#include "traffic/live_traffic.h"

#include "airports/park_stands.h"
#include "core/atmosphere.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_queues.h"
#include "traffic/conflicts.h"
#include "traffic/live_aircraft.h"
#include "traffic/live_lookups.h"
#include "traffic/static_stand_search.h"
#include "traffic/traffic_driver.h"
#include "traffic/udp_readers.h"

namespace vorn {
namespace {

constexpr size_t kLiveReserve = 512;
constexpr size_t kStaticReserve = 256;
constexpr size_t kSpawnedReserve = 64;
constexpr size_t kAppearedReserve = 128;
constexpr size_t kGhostReserve = 64;

AircraftView lf_view(const SimAircraft& ac, LatLon position, double altitude, double heading, bool onGround) {
    AircraftView v;
    v.id = ac.id;
    v.callsign = ac.callsign;
    v.registration = ac.registration;
    v.position = position;
    v.altitudeFt = altitude;
    v.headingRad = heading;
    v.halfSpanNm = ac.halfWingspan;
    v.onGround = onGround;
    v.active = ac.status == LiveAcStatus::active;
    return v;
}

}  // namespace

Snapshot<LatLon> trafficReferencePosition;

void gf_reserveTrafficVectors() {
    liveTraffic.liveAircraft.reserve(kLiveReserve);
    liveTraffic.staticAircraft.reserve(kStaticReserve);
    liveTraffic.spawnedIds.reserve(kSpawnedReserve);
    liveTraffic.appearedObjects.reserve(kAppearedReserve);
    liveTraffic.ghostCallsigns.reserve(kGhostReserve);
}

void gf_handleAddingStack() { lf_handleAddingStack(); }

std::vector<AircraftView> gf_liveAircraftViews() {
    std::vector<AircraftView> views;
    views.reserve(liveTraffic.liveAircraft.size());
    for (const LiveAc& ac : liveTraffic.liveAircraft) {
        AircraftView v = lf_view(ac, {ac.lat, ac.lon}, ac.altitude, ac.heading, ac.onGround);
        v.taxiOrParking = ac.phase == LiveAcPhase::taxi || ac.phase == LiveAcPhase::parking;
        v.movedSinceCheck = ac.lat != ac.lastCheckLat || ac.lon != ac.lastCheckLon;
        views.push_back(std::move(v));
    }
    return views;
}

std::vector<AircraftView> gf_staticAircraftViews() {
    std::vector<AircraftView> views;
    views.reserve(liveTraffic.staticAircraft.size());
    for (const StaticAc& ac : liveTraffic.staticAircraft)
        views.push_back(lf_view(ac, {ac.standLat, ac.standLon}, 0.0, ac.standHeading, true));
    return views;
}

AircraftCounts gf_aircraftCounts() {
    AircraftCounts c;
    for (const LiveAc& ac : liveTraffic.liveAircraft) {
        if (ac.status != LiveAcStatus::active) continue;
        (ac.phase == LiveAcPhase::parked ? c.parkedLive : c.movingLive)++;
    }
    c.staticParked = gf_countStaticParked(true);
    return c;
}

void gf_removeAircraftFromSim(uint32_t id) {
    if (id > kLastStaticId) {
        if (LiveAc* ac = gf_findLiveAc(id)) removeAircraftFromSim(*ac);
    } else if (StaticAc* ac = gf_findStaticAc(id)) {
        removeAircraftFromSim(*ac);
    }
}

std::optional<uint32_t> gf_takeDuplicateCheckId() {
    if (liveTraffic.duplicateCheckIds.empty()) return std::nullopt;
    const uint32_t id = liveTraffic.duplicateCheckIds.front();
    liveTraffic.duplicateCheckIds.pop_front();
    return id;
}

void gf_clearTrafficAndParking() {
    liveTraffic = LiveTraffic{};
    parkedLiveList.clear();
    if (auto* candidates = gf_staticCandidates()) candidates->clear();
    currentQnh.store(kStandardQnhHpa);
}

void gf_clearGhostCallsigns() { liveTraffic.ghostCallsigns.clear(); }

void gf_checkDuplicatesOf(uint32_t id) {
    LiveAc* ac = gf_findLiveAc(id);
    if (!ac) return;
    if (!ac->coupledSearched) {
        gf_standService().searchCoupledCallsign(*ac);
        ac->coupledSearched = true;
    }
    gf_removeSameRegOrCallsign(*ac, ac->onGround);
}

void gf_collisionAvoidanceWithStatic(uint32_t id) {
    if (LiveAc* ac = gf_findLiveAc(id)) gf_collisionAvoidanceWithStatic(*ac);
}

void gf_queueParkedNavLights(bool on) {
    const uint32_t value = on ? 1 : 0;
    for (const StaticAc& ac : liveTraffic.staticAircraft)
        if (ac.status == LiveAcStatus::active) gf_queueClientEvent({ac.objectId, kClientNavLightsSet, value});
    for (const LiveAc& ac : liveTraffic.liveAircraft)
        if (ac.status == LiveAcStatus::active && ac.phase == LiveAcPhase::parked)
            gf_queueClientEvent({ac.objectId, kClientNavLightsSet, value});
}

// The link to the live-traffic application is lost: every active live
// aircraft leaves the simulator; one still waiting for its creation has its
// request withdrawn by its key, or, when the request already went out, its
// object is removed right after it appears. One not yet spawned goes at once,
// and one in a livery respawn is not created again once its object is gone.
void gf_removeLiveAircraftForLostLink() {
    auto& live = liveTraffic.liveAircraft;
    for (LiveAc& ac : live) {
        switch (ac.status) {
            case LiveAcStatus::buffer:
            case LiveAcStatus::adding2sim:
            case LiveAcStatus::active: removeAircraftFromSim(ac); break;
            case LiveAcStatus::liveryrespawn: ac.status = LiveAcStatus::removingfromsim; break;
            case LiveAcStatus::removingfromsim: break;
        }
    }
    std::erase_if(live, [](const LiveAc& ac) { return ac.eraseWithdrawn || ac.eraseNow; });
}

}  // namespace vorn
