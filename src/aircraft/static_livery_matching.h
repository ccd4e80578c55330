#pragma once
// The livery title under which a static parked aircraft is created: the steps
// of the live matching, with the cargo flag of its stand, no size-category
// test for alike types, and a refused title ending the search.
#include <string_view>

namespace vorn {

struct AircraftData;

// What the livery of a static parked aircraft takes from its stand.
struct LiveryStand {
    std::string_view name;  // for the log
    bool cargo = false;     // a cargo stand: cargo liveries first
};

// True when the aircraft has a livery title afterwards: kept when it came with
// one, else matched. Counts nothing and leaves the FSLTL flag alone; with LOG
// on, logs the step or the stand without a match.
bool gf_matchLiveryStaticAc(AircraftData& aircraft, const LiveryStand& stand);

}  // namespace vorn
