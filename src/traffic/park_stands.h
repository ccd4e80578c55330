#pragma once
// The stands of the current park airport as live traffic uses them. The
// airports side owns them; until it sets its own there is no park airport and
// no stand. Worker thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "core/geometry.h"

namespace vorn {

struct LiveAc;

struct ParkStand {
    uint32_t id = 0;
    std::string name;
    LatLon position;           // degrees
    double headingRad = 0.0;
    double radiusNm = 0.0;
    bool occupied = false;     // a live aircraft has arrived on it
    bool cargo = false;
    std::vector<uint32_t> adjacent;  // stands too close to be used together
};

class StandService {
public:
    virtual ~StandService() = default;
    // The stand vector of the current park airport; nullptr while none is set.
    virtual std::vector<ParkStand>* stands() = 0;

    // ---- What the ground movement asks: the stand search, the user's stands
    // and the stand learning. The defaults are those of a park file whose
    // stands have no options yet.

    // The park file of the current park airport has been read.
    virtual bool parkFileLoaded() { return stands() != nullptr; }
    // The closest stand within the search distance that is not occupied and
    // fits the aircraft; nullptr for none.
    virtual ParkStand* findStandNear(const LatLon& position, const LiveAc& aircraft, double searchNm, bool wide);
    // The name of the nearest stand within 55 m of the position; empty for none.
    virtual std::string nearestStand(const LatLon& position);
    // The stand the user reserved at the park airport; empty for none.
    virtual std::string reservedStand() { return {}; }
    // The park file may still learn stands softly.
    virtual bool softLearningAllowed() { return false; }
    // A stand whose options already know the aircraft at this weekday and half hour.
    virtual ParkStand* standKnowing(const LiveAc& aircraft, int64_t weekdayAndHalfHour) { return nullptr; }
    // Some stand option of the aircraft is used around this half hour.
    virtual bool optionUsedAround(const LiveAc& aircraft, int64_t weekdayAndHalfHour) { return false; }
    // A stand chosen by the stand statistics; soft when asked by the learning on departure.
    virtual ParkStand* chooseStand(int64_t weekdayAndHalfHour, const LiveAc& aircraft, bool soft) { return nullptr; }
};

// nullptr puts the program's own "no park airport" back.
void gf_setStandService(StandService* service);
StandService& gf_standService();
std::vector<ParkStand>* gf_parkStands();
ParkStand* gf_standById(uint32_t id);

// The stand search of the ground movement and the spawning.
inline constexpr double kNarrowStandSearchNm = 0.010799136069114472;  // 20 m
inline constexpr double kWideStandSearchNm = 0.029697624190064796;    // 55 m
ParkStand* gf_findStandNear(const LatLon& position, const LiveAc& aircraft, double searchNm, bool wide);
std::string gf_nearestStand(const LatLon& position);

}  // namespace vorn
