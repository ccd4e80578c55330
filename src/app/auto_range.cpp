#include "app/auto_range.h"

#include "app/window/option_commands.h"

namespace vorn {

void gf_updateAutoRange() {
    // No user aircraft state and no park airport are known yet.
    gf_updateAutoRange(AutoRangeInput{});
}

}  // namespace vorn
