#pragma once
// The stands of the current park airport as live traffic uses them. The
// airports side owns them; until it sets its own there is no park airport and
// no stand. Worker thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "core/geometry.h"

namespace vorn {

struct ParkStand {
    uint32_t id = 0;
    std::string name;
    LatLon position;           // degrees
    double headingRad = 0.0;
    double radiusNm = 0.0;
    bool occupied = false;     // a live aircraft is on it or driving to it
    bool cargo = false;
    std::vector<uint32_t> adjacent;  // stands too close to be used together
};

class StandService {
public:
    virtual ~StandService() = default;
    // The stand vector of the current park airport; nullptr while none is set.
    virtual std::vector<ParkStand>* stands() = 0;
};

// nullptr puts the program's own "no park airport" back.
void gf_setStandService(StandService* service);
std::vector<ParkStand>* gf_parkStands();
ParkStand* gf_standById(uint32_t id);

}  // namespace vorn
