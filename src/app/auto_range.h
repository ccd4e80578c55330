#pragma once
// The automatic injection radius of AUTO_RANGE, from what the run knows now.

namespace vorn {

// RANGE from the user aircraft's last known state and the first park airport
// (gf_updateAutoRange of the option commands with the run's own input).
void gf_updateAutoRange();

}  // namespace vorn
