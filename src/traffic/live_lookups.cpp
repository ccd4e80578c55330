#include "traffic/live_lookups.h"

#include <algorithm>

#include "airports/park_stands.h"
#include "core/geometry.h"
#include "core/settings.h"
#include "traffic/live_traffic.h"

namespace vorn {
namespace {

// A farther candidate replaces the choice only beyond this margin.
constexpr double kFartherMarginNm = 0.1;
constexpr double kConflictSpanFactor = 1.1;

}  // namespace

std::string gf_standNameById(uint32_t standId) {
    if (standId == 0) return "sid==0?";
    const ParkStand* stand = gf_standById(standId);
    return stand ? stand->name : "unknown";
}

bool lf_removeFarthestLive(double minimumNm) {
    const LatLon user = trafficReferencePosition.load();
    const LiveAc* farthest = nullptr;
    double farthestNm = minimumNm;
    for (const LiveAc& ac : liveTraffic.liveAircraft) {
        if (ac.status != LiveAcStatus::active) continue;
        const double d = gf_distanceNm(user, LatLon{ac.lat, ac.lon});
        if (d <= minimumNm) continue;
        if (!farthest || d > farthestNm + kFartherMarginNm) {
            farthest = &ac;
            farthestNm = d;
        }
    }
    if (!farthest) return true;
    removeAircraftFromSim(*gf_findLiveAc(farthest->id));
    return false;
}

void gf_enforceMaxLive() {
    if (MAX_LIVE_SEL.value.load() >= MAX_LIVE_SEL.choices.back()) return;
    const auto active = std::count_if(liveTraffic.liveAircraft.begin(), liveTraffic.liveAircraft.end(),
                                      [](const LiveAc& ac) { return ac.status == LiveAcStatus::active; });
    for (auto over = active - MAX_LIVE_SEL.value.load(); over > 0; --over) lf_removeFarthestLive(-1.0);
}

std::vector<uint32_t>::const_iterator lf_findConflictingStand(const std::vector<uint32_t>& standIds,
                                                              const LiveAc& newcomer) {
    for (auto it = standIds.begin(); it != standIds.end(); ++it) {
        const ParkStand* stand = gf_standById(*it);
        if (!stand || (stand->position.lat == 0 && stand->position.lon == 0)) continue;
        for (const LiveAc& ac : liveTraffic.liveAircraft) {
            if (ac.status != LiveAcStatus::active || ac.standId != *it) continue;
            if (ac.phase != LiveAcPhase::parked && ac.phase != LiveAcPhase::pushing_back) continue;
            if (ac.callsign == newcomer.callsign) continue;
            const double limit = kConflictSpanFactor * (ac.halfWingspan + newcomer.halfWingspan);
            if (gf_distanceNm(stand->position, LatLon{newcomer.standLat, newcomer.standLon}) <= limit) return it;
        }
    }
    return standIds.end();
}

}  // namespace vorn
