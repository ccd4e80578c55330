#pragma once
// The 48 half-hour slots of a day as a bit set (bit i = slot i), and its text
// form "3,17,47" in the airport park files.
#include <bitset>
#include <string>
#include <string_view>

namespace vorn {

inline constexpr size_t kHalfHoursPerDay = 48;
using HalfHourSet = std::bitset<kHalfHoursPerDay>;

// The set of the comma-separated slot numbers. A field that does not start
// with a number, or whose number overflows, is logged (marked) and sets no
// bit; a number outside 0..47 is logged and then throws std::out_of_range.
HalfHourSet gf_hours2bitset(std::string_view text);

// The set slots ascending, separated by "," without blanks; "" for none.
std::string gf_bitset2hours(const HalfHourSet& slots);

}  // namespace vorn
