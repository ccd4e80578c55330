#include "traffic/live_aircraft.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "airports/park_stands.h"
#include "core/log.h"
#include "core/random.h"
#include "core/settings.h"
#include "simlink/sim_ids.h"

namespace vorn {
namespace {

constexpr std::array<uint32_t, 5> kFlapsValues{0, 3072, 10240, 16383, 0};
constexpr std::array<uint32_t, 5> kThrottleValues{0, 4914, 8191, 11468, 16383};
constexpr uint32_t kHalfHours = 48;
// A stand option per id at most every three half hours.
constexpr uint32_t kRateLimitSlots = 3;
// Cabin lights stay off for one parked aircraft in this many.
constexpr size_t kCabinLightsOffOneIn = 10;

void lf_queueEvent(uint32_t objectId, uint32_t eventId, uint32_t value) {
    gf_queueClientEvent({objectId, eventId, value});
}

}  // namespace

LiveTraffic liveTraffic;

LiveAc::LiveAc(const PathPoint& first, AircraftData&& data, double recordTime)
    : SimAircraft(std::move(data)), lastRecordTime(recordTime) {
    path.push_back(first);
}

void LiveAc::setPhase(LiveAcPhase p) {
    if (p == phase) return;
    previousPhase = phase;
    phase = p;
}

StaticAc::StaticAc(AircraftData&& data, uint32_t stand, double lat, double lon, double heading, bool cargo)
    : SimAircraft(std::move(data)) {
    standId = stand;
    standLat = lat;
    standLon = lon;
    standHeading = heading;
    standCargo = cargo;
}

LiveAc* gf_findLiveAc(uint32_t id) {
    for (LiveAc& ac : liveTraffic.liveAircraft)
        if (ac.id == id) return &ac;
    return nullptr;
}

LiveAc* gf_findLiveAcByObject(uint32_t objectId) {
    if (objectId == 0) return nullptr;
    for (LiveAc& ac : liveTraffic.liveAircraft)
        if (ac.objectId == objectId) return &ac;
    return nullptr;
}

StaticAc* gf_findStaticAc(uint32_t id) {
    for (StaticAc& ac : liveTraffic.staticAircraft)
        if (ac.id == id) return &ac;
    return nullptr;
}

StaticAc* gf_findStaticAcByObject(uint32_t objectId) {
    if (objectId == 0) return nullptr;
    for (StaticAc& ac : liveTraffic.staticAircraft)
        if (ac.objectId == objectId) return &ac;
    return nullptr;
}

bool gf_removePendingByKey(std::deque<CreateAcRequest>& queue, uint32_t key) {
    const size_t before = queue.size();
    std::erase_if(queue, [key](const CreateAcRequest& r) { return r.key == key; });
    return queue.size() != before;
}

void gf_releaseStandMark(const SimAircraft& ac) {
    if (!ac.isLive() || ac.standId == 0) return;
    if (ParkStand* stand = gf_standById(ac.standId)) stand->occupied = false;
}

bool gf_categoryEnabled(SizeCategory category) {
    switch (category) {
        case SizeCategory::Light: return LIGHT_AIRCRAFT.value.load();
        case SizeCategory::HighPerf: return HIGH_PERF_AIRCRAFT.value.load();
        case SizeCategory::Rotorcraft: return HELICOPTERS.value.load();
        default: return true;
    }
}

void removeAircraftFromSim(SimAircraft& ac) {
    if (ac.status == LiveAcStatus::buffer) {
        gf_releaseStandMark(ac);
        ac.eraseNow = true;
        return;
    }
    if (ac.removeWhenActive) return;
    // Already going: its object's removal is queued once (the simulator may
    // give the id to a new object once this one is gone).
    if (ac.status == LiveAcStatus::removingfromsim) return;
    if (ac.status == LiveAcStatus::adding2sim) {
        if (gf_removePendingByKey(liveTraffic.pendingLiveCreations, ac.id) ||
            gf_removePendingByKey(liveTraffic.pendingStaticCreations, ac.id)) {
            gf_releaseStandMark(ac);
            ac.eraseWithdrawn = true;
            return;
        }
        // The request went out (or is being prepared): remove the object
        // right after its activation.
        ac.removeWhenActive = true;
        return;
    }
    gf_releaseStandMark(ac);
    ac.status = LiveAcStatus::removingfromsim;
    if (ac.objectId != 0) {
        liveTraffic.removalIds.push_back(ac.objectId);
        return;
    }
    gf_logMarked(fmt::format("{} removing act {}, with objectid=0 ?", "removeAircraftFromSim", gf_liveAcText(ac)));
    // Nothing exists in the simulator to wait for.
    ac.eraseNow = true;
}

void gf_setFlaps(SimAircraft& ac, uint32_t index) {
    if (index == ac.flapsIndex || ac.sizeCategory == static_cast<uint32_t>(SizeCategory::Rotorcraft)) return;
    if (index >= kFlapsValues.size()) {
        gf_logMarked("gf_setFlaps: invalid flaps index");
    } else {
        lf_queueEvent(ac.objectId, kClientFlapsSet, kFlapsValues[index]);
    }
    ac.flapsIndex = index;
}

void gf_setThrottle(SimAircraft& ac, uint32_t index) {
    if (index == ac.throttleIndex) return;
    if (index < kThrottleValues.size()) lf_queueEvent(ac.objectId, kClientThrottleSet, kThrottleValues[index]);
    ac.throttleIndex = index;
}

void setParkedConfiguration(SimAircraft& ac) {
    if (ac.throttleIndex != 0) {
        lf_queueEvent(ac.objectId, kClientThrottleSet, 0);
        ac.throttleIndex = 0;
    }
    gf_setFlaps(ac, 0);
    lf_queueEvent(ac.objectId, kClientEngineAutoShutdown, 0);
    uint32_t cabin = ac.standCargo ? 0 : 1;
    if (!ac.standCargo && RANDOM.value.load() && gf_randomIndex(kCabinLightsOffOneIn) == kCabinLightsOffOneIn - 1)
        cabin = 0;
    const uint32_t lights[7] = {NAV_LIGHTS_WHILE_PARKED.value.load() ? 1u : 0u, 0, 0, 0, 0, 1, cabin};
    gf_queueLights(ac.objectId, lights);
}

bool lf_rateLimitById(uint32_t id, uint32_t slot, bool force) {
    auto& slots = liveTraffic.idSlots;
    const auto it = std::find_if(slots.begin(), slots.end(), [id](const auto& e) { return e.id == id; });
    if (it == slots.end()) {
        slots.push_back({id, slot});
        return true;
    }
    if (!force && (slot + kHalfHours - it->slot) % kHalfHours < kRateLimitSlots) return false;
    it->slot = slot;
    return true;
}

}  // namespace vorn
