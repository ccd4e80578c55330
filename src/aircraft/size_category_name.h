#pragma once
// The names of the size categories.
#include <string_view>

namespace vorn {

// "Light", "Buzjets", "Large", "Heavy", "HighPerf" or "Rotorcraft"; a number
// outside 0..5 throws std::out_of_range.
std::string_view gf_sizeCategoryName(int category);

}  // namespace vorn
