/*
 * Provides minimal stand bookkeeping for the ground movement. lt_addStandOption only appends each
 * accepted request to recordedStandOptions, which the tests read. lf_makeWayAtStand removes other
 * aircraft on the stand without logging. lf_clearStandCargo unsets the attribute without counting
 * the change. lf_removeAdjacentCollider removes parked or pushing-back aircraft whose wings could
 * reach the target stand.
 */
#include "traffic/stand_bookkeeping_seam.h"

#include "core/geometry.h"

namespace vorn {
namespace {

// Margin on the two aircraft's summed half wingspans.
constexpr double kCollisionMargin = 1.1;

}  // namespace

std::vector<RecordedStandOption> recordedStandOptions;

bool lt_addStandOption(uint32_t standId, LiveAc& ac, int64_t slot, bool mapFlag) {
    // A registration or a callsign is needed; either one alone is enough.
    if (ac.registration.empty() && ac.callsign.empty()) return false;
    if (!gf_standById(standId)) return false;
    recordedStandOptions.push_back({standId, ac.id, slot, mapFlag});
    return true;
}

void lf_makeWayAtStand(LiveAc& newcomer, ParkStand& stand) {
    for (LiveAc& other : liveTraffic.liveAircraft) {
        if (&other == &newcomer || other.standId != stand.id) continue;
        if (other.status == LiveAcStatus::adding2sim || other.status == LiveAcStatus::active)
            removeAircraftFromSim(other);
    }
}

void lf_clearStandCargo(LiveAc& ac) {
    if (ac.standCargo || !ac.cargo) return;
    if (ParkStand* stand = gf_standById(ac.standId); stand && stand->cargo) stand->cargo = false;
}

void lf_removeAdjacentCollider(uint32_t adjacentStandId, LiveAc& ac, const ParkStand& target) {
    const ParkStand* adjacent = gf_standById(adjacentStandId);
    // A stand at latitude 0 and longitude 0 is treated as having no position and is skipped.
    if (!adjacent || (adjacent->position.lat == 0 && adjacent->position.lon == 0)) return;
    for (LiveAc& other : liveTraffic.liveAircraft) {
        if (&other == &ac || other.standId != adjacentStandId || other.status != LiveAcStatus::active) continue;
        // Only aircraft standing on the stand, either parked or pushing back, can collide.
        if (other.phase != LiveAcPhase::parked && other.phase != LiveAcPhase::pushing_back) continue;
        // Equality counts as a collision. Example: half wingspans summing to 0.03 give 0.033, so a
        // stand exactly 0.033 away loses its aircraft.
        if ((other.halfWingspan + ac.halfWingspan) * kCollisionMargin >=
            gf_distanceNm(adjacent->position, target.position))
            removeAircraftFromSim(other);
    }
}

}  // namespace vorn
