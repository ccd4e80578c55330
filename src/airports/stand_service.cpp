/*
 * Answers the stand-option lookups of AirportStandService that need no scoring, and loads and
 * clears its stand vector. setStands and clearStands both empty the option index and republish the
 * stands' names and positions, so chooseStand and the nearest-stand lookup follow the new vector.
 * loaded_ gates the option queries and the parked-aircraft count.
 */
#include "airports/stand_service.h"

#include <algorithm>

#include "airports/nearest_stand.h"
#include "airports/reserved_stand.h"
#include "airports/stand_options.h"
#include "airports/static_count.h"
#include "core/half_hour_set.h"
#include "core/time_text.h"

namespace vorn {

ParkStand* AirportStandService::standKnowing(const AircraftData& aircraft, int64_t slot) {
    const std::string& key = gf_standOptionKey(aircraft);
    const int32_t halfHour = gf_halfHourOf(slot);
    // An empty key or a half hour outside the day returns nullptr here, before gf_halfHourBit sees
    // it.
    if (!loaded_ || key.empty() || halfHour < 0 || halfHour >= static_cast<int32_t>(kHalfHoursPerDay)) return nullptr;
    const auto weekday = static_cast<uint32_t>(gf_weekdayOf(slot));
    const uint64_t bit = gf_halfHourBit(halfHour);
    // Stands are searched in vector order, so the first stand holding a matching option wins;
    // options with id 0 are skipped.
    for (ParkStand& stand : stands_)
        for (const StandOption& o : stand.options)
            if (o.optionId != 0 && o.weekday == weekday && o.key == key && (o.slots & bit)) return &stand;
    return nullptr;
}

bool AirportStandService::optionUsedAround(const AircraftData& aircraft, int64_t slot) {
    const std::string& key = gf_standOptionKey(aircraft);
    if (!loaded_ || key.empty()) return false;
    return std::any_of(stands_.begin(), stands_.end(), [&](const ParkStand& stand) {
        return std::any_of(stand.options.begin(), stand.options.end(),
                           [&](const StandOption& o) { return gf_optionUsedAroundHalfHour(slot, key, o); });
    });
}

void AirportStandService::setStands(std::vector<ParkStand> stands) {
    stands_ = std::move(stands);
    // The index is a per-place view of the old vector's options and would otherwise describe the
    // wrong stands.
    optionIndex_.clear();
    for (size_t i = 0; i < stands_.size(); ++i) stands_[i].id = static_cast<uint32_t>(i + 1);
    loaded_ = true;
    publishStands();
}

void AirportStandService::clearStands() {
    stands_.clear();
    optionIndex_.clear();
    candidates_.clear();
    loaded_ = false;
    publishStands();
}

int32_t AirportStandService::maxParkedAircraft() {
    return loaded_ && !stands_.empty() ? gf_wantedStatic(stands_.size()).count : 0;
}

void AirportStandService::publishStands() { gf_publishStandPlaces(loaded_ ? &stands_ : nullptr); }

// Withdraws the published pointer to stands_ before the vector is destroyed.
AirportStandService::~AirportStandService() {
    if (loaded_) gf_publishStandPlaces(nullptr);
}

std::string AirportStandService::reservedStand() { return gf_userReservedStand(); }

std::string AirportStandService::nearestStand(const LatLon& position) {
    return gf_nearestStand(position.lat, position.lon);
}

}  // namespace vorn
