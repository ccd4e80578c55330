#pragma once
// The static parking of the park airport: which stands get a static aircraft
// now (a fresh calculation when the airport is loaded), and the renewal every
// 20 minutes that keeps, replaces or removes the static aircraft standing.
// The candidates go into the stand service's list, where the placement step
// takes the last one first. Worker thread.
#include <cstdint>
#include <string>
#include <vector>

#include "airports/park_stands.h"

namespace vorn {

// A static aircraft that stays through a renewal.
struct KeptStaticAc {
    std::string callsign, callsign1, callsign2, registration, airline, type;
    int64_t stamp = 0;  // packed weekday and half hour it was parked
    uint32_t standKey = 0;
    bool replace = false;  // its option shows it gone in the next half hour
};

// A static aircraft the renewal removes.
struct StaticRemoval {
    std::string callsign;
    uint32_t standKey = 0;
};

// The state of the last calculation.
struct StaticParkingState {
    std::vector<KeptStaticAc> kept;
    std::vector<StaticRemoval> removals;
    int32_t realFitLevel = 0;   // offset of the real pass that reached the wanted number
    int32_t softFitLevel = -1;  // -1: no soft pass ran
};
extern StaticParkingState staticParking;

// The wanted number of static aircraft; the panel shows it and its percentage.
int64_t lf_wantedStaticCount();
// The reserved stand and the user's stand get no static aircraft.
void lf_markReservedStands();
// The candidates of real options, then, when still short and PARK_SOFT or
// PARK_FAKE is on, of soft options; occupied stands count toward wanted.
void lf_fillCandidates(int64_t now, int64_t wanted, int64_t occupied);
// A fresh calculation for the park airport just loaded.
void gf_calcStaticParking();
// The renewal of the static parked aircraft.
void gf_adjustParking();
// Which static aircraft stay, and which are removed or replaced.
void lf_checkStaticAircraft(int64_t now);
// Drops candidates, then kept aircraft, then parked live aircraft, down to wanted.
void lf_trimToWanted(int64_t wanted);

}  // namespace vorn
