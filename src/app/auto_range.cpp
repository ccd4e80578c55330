#include "app/auto_range.h"

#include "app/window/option_commands.h"
#include "simlink/sim_state.h"

namespace vorn {

void gf_updateAutoRange() {
    // Worker thread: userAircraft is its own copy. No park airport is known
    // until the parking side exists.
    gf_updateAutoRange(AutoRangeInput{userOnGround.load(), userAircraft.altitude, std::nullopt});
}

}  // namespace vorn
