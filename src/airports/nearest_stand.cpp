/*
 * Answers which stand of the current park airport is nearest to a position, using an immutable
 * shared copy of the stands' names and positions. The worker replaces that copy through
 * gf_publishStandPlaces. Readers load the shared pointer and search their copy, which stays alive
 * while they use it even if a newer one is published meanwhile.
 */
#include "airports/nearest_stand.h"

#include <cmath>

#include "airports/park_stands.h"
#include "core/snapshot.h"

namespace vorn {
namespace {

// Two positions closer than this in latitude and longitude (degrees) are the same question.
constexpr double kSamePositionDeg = 1e-8;
// Farther than any stand (nautical miles).
constexpr double kNoStandNm = 900.0;

Snapshot<std::shared_ptr<const StandPlaces>> gStandPlaces;

}  // namespace

std::string StandPlaces::nearest(const LatLon& position) const {
    {
        // The lock is held only while the kept answer is checked; it is released before the search
        // over the stands.
        std::lock_guard lock(cacheMutex_);
        if (cacheValid_ && std::fabs(position.lat - cachedPosition_.lat) < kSamePositionDeg &&
            std::fabs(position.lon - cachedPosition_.lon) < kSamePositionDeg)
            return cachedName_;
    }
    double best = kNoStandNm;
    const Place* found = nullptr;
    for (const Place& place : places_) {
        // A cheap latitude test drops far stands before the full distance is computed.
        if (gf_beyondByLatitude(position, place.position, kNearestStandNm)) continue;
        const double d = gf_distanceNm(position, place.position);
        // The strict < keeps the first of several equally near stands.
        if (d <= kNearestStandNm && d < best) {
            best = d;
            found = &place;
        }
    }
    // An empty answer is cached too, so asking again at the same spot with no stand near skips the
    // search.
    std::string name = found ? found->name : std::string();
    std::lock_guard lock(cacheMutex_);
    cachedPosition_ = position;
    cachedName_ = name;
    cacheValid_ = true;
    return name;
}

void gf_publishStandPlaces(const std::vector<ParkStand>* stands) {
    // Null or empty publishes nullptr, and gf_nearestStand then answers with an empty name.
    if (!stands || stands->empty()) {
        gStandPlaces.store(nullptr);
        return;
    }
    std::vector<StandPlaces::Place> places;
    places.reserve(stands->size());
    for (const ParkStand& stand : *stands) places.push_back({stand.name, stand.position});
    gStandPlaces.store(std::make_shared<const StandPlaces>(std::move(places)));
}

std::shared_ptr<const StandPlaces> gf_standPlaces() { return gStandPlaces.load(); }

std::string gf_nearestStand(double latitude, double longitude) {
    const auto places = gf_standPlaces();
    return places ? places->nearest({latitude, longitude}) : std::string();
}

}  // namespace vorn
