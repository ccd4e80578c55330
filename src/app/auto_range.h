#pragma once
// The automatic injection radius of AUTO_RANGE.

namespace vorn {

// Sets RANGE from the user aircraft's height and the nearest park airport.
void gf_updateAutoRange();

}  // namespace vorn
