#include "app/auto_range.h"

#include "airports/park_airports.h"
#include "app/window/option_commands.h"
#include "simlink/sim_state.h"

namespace vorn {

void gf_updateAutoRange() {
    // Worker thread: userAircraft is its own copy; the first park airport's
    // distance is the one the last park-airport check computed.
    std::optional<double> firstNm;
    if (const auto first = gf_firstParkAirport()) firstNm = first->distance;
    gf_updateAutoRange(AutoRangeInput{userOnGround.load(), userAircraft.altitude, firstNm});
}

}  // namespace vorn
