#pragma once
// What live traffic asks of the livery matching: a livery for a new live
// aircraft, and the report of a livery the simulator refused. Until the
// livery tables answer, no livery fits; tests put their own matching in place.
#include "traffic/aircraft_data.h"

namespace vorn {

class LiveryService {
public:
    virtual ~LiveryService() = default;
    // Sets liveryTitle (empty when none fits) and fsltlLivery.
    virtual void matchLiveAc(AircraftData& aircraft) = 0;
    // The simulator refused to create the aircraft with its livery.
    virtual void couldNotBeCreated(const AircraftData& aircraft) = 0;
};

// nullptr puts the program's own back.
void gf_setLiveryService(LiveryService* service);
void gf_matchLiveryLiveAc(AircraftData& aircraft);
void gf_liveryCouldNotBeCreated(const AircraftData& aircraft);

}  // namespace vorn
