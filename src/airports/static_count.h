#pragma once
// How many static aircraft an airport of n stands wants: the parking
// percentage of its stands (CUSTOM_PARKING_PERCENTAGE when 0 or more, else
// parking_percentage), capped by MAX_PARK_SEL when it is not at its default.
#include <cstdint>

namespace vorn {

struct WantedStatic {
    int32_t count = 0;    // the wanted number of static aircraft
    int32_t percent = 0;  // the percentage the panel shows beside it
};

// One stand, or two or three stands below 50 %, want one aircraft; otherwise
// the percentage of n, rounded half away from zero. Throws
// gsl::narrowing_error when the count does not fit 32 bits.
WantedStatic gf_wantedStatic(uint64_t standCount);

}  // namespace vorn
