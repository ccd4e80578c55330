#pragma once
// The stand of the current park airport nearest to a position, answered from
// an immutable copy of the stands' names and positions. The worker publishes
// a new copy whenever the stand vector is loaded, grows or is emptied; the
// SimClient thread only reads the copy, never the stand vector.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/geometry.h"

namespace vorn {

struct ParkStand;

// The nearest stand counts within this distance (55 m).
inline constexpr double kNearestStandNm = 55.0 * kNauticalMilesPerMeter;

// The names and positions of one stand vector, with the last question and
// its answer: a position equal within 1e-8 degrees gets the kept answer.
class StandPlaces {
public:
    struct Place {
        std::string name;
        LatLon position;
    };
    explicit StandPlaces(std::vector<Place> places) : places_(std::move(places)) {}
    StandPlaces(const StandPlaces&) = delete;
    StandPlaces& operator=(const StandPlaces&) = delete;

    // The first of the nearest stands within 55 m; empty for none.
    std::string nearest(const LatLon& position) const;
    size_t size() const { return places_.size(); }

private:
    const std::vector<Place> places_;
    // The kept answer is shared by the threads that ask; the lock covers
    // only copying it in or out, never the walk over the stands.
    mutable std::mutex cacheMutex_;
    mutable bool cacheValid_ = false;
    mutable LatLon cachedPosition_;
    mutable std::string cachedName_;
};

// Publishes the names and positions of the stand vector (nullptr or empty:
// no park airport). Worker thread.
void gf_publishStandPlaces(const std::vector<ParkStand>* stands);
// The copy published last; nullptr while no park airport is loaded.
std::shared_ptr<const StandPlaces> gf_standPlaces();

// The name of the nearest stand of the current park airport within 55 m of
// the position (degrees); empty when no park airport is loaded or no stand is
// that close. Called from the SimClient thread and the worker.
std::string gf_nearestStand(double latitude, double longitude);

}  // namespace vorn
