/*
 * Learns soft stand options from aircraft that leave the park airport without an assigned stand.
 * lf_learnStandOnLeaving filters by setting, stand service state, distance and height.
 * lf_learnKnownStand then records a soft option at a stand the service already links to the
 * aircraft. Otherwise, rate-limited per aircraft and half hour, it records at a stand the service
 * chooses, and it clears the aircraft's idSlots entries when nothing gets recorded.
 */
#include "traffic/stand_learning.h"

#include <algorithm>

#include "airports/park_stands.h"
#include "core/settings.h"
#include "core/time_text.h"
#include "traffic/park_airport_state.h"
#include "traffic/stand_bookkeeping.h"

namespace vorn {
namespace {

constexpr double kLearningRadiusNm = 5.0;
constexpr double kLearningHeightFt = 2500.0;
// Half hours in a day; a slot outside 0..47 is not learned.
constexpr int32_t kHalfHours = 48;

}  // namespace

void lf_learnStandOnLeaving(LiveAc& ac, bool notFlying) {
    if (!LEARN_SOFT.value.load()) return;
    StandService& service = gf_standService();
    if (!service.softLearningAllowed() || !service.parkFileLoaded()) return;
    const auto park = gf_trafficParkAirport();
    if (!park || gf_distanceNm({ac.lat, ac.lon}, park->position) > kLearningRadiusNm) return;
    // A flying aircraft counts only below 2500 ft above ground; an aircraft that is not flying is
    // accepted at any height.
    if (!notFlying && ac.heightAboveGround >= kLearningHeightFt) return;
    if (ac.standId != 0) return;
    // mapFlag is set only for flying aircraft.
    lf_learnKnownStand(ac, gf_weekdayAndHalfHour(), !notFlying);
}

void lf_learnKnownStand(LiveAc& ac, int64_t slot, bool mapFlag) {
    StandService& service = gf_standService();
    if (ParkStand* known = service.standKnowing(ac, slot)) {
        lt_addStandOption(known->id, ac, slot, mapFlag, kSoftOption);
        return;
    }
    const int32_t halfHour = gf_halfHourOf(slot);
    if (halfHour < 0 || halfHour >= kHalfHours) return;
    // The rate limit is checked before optionUsedAround and chooseStand are consulted.
    if (!lf_rateLimitById(ac.id, static_cast<uint32_t>(halfHour), false)) return;
    if (service.optionUsedAround(ac, slot)) return;
    ParkStand* chosen = service.chooseStand(slot, ac, true);
    if (chosen && lt_addStandOption(chosen->id, ac, slot, mapFlag, kSoftOption)) return;
    // Reached when no stand was chosen or the recording failed; every idSlots entry of this
    // aircraft is dropped.
    std::erase_if(liveTraffic.idSlots, [id = ac.id](const LiveTraffic::IdSlot& e) { return e.id == id; });
}

}  // namespace vorn
