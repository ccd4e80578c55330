#pragma once
// The 48 half-hour slots of a day as a bit set (bit i = slot i), and its text
// form "3,17,47" in the airport park files.
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn {

inline constexpr size_t kHalfHoursPerDay = 48;
using HalfHourSet = std::bitset<kHalfHoursPerDay>;

// The bit of half hour h in a set held as a 64-bit word (bit h = half hour h).
// A half hour outside 0..47 throws std::out_of_range "invalid bitset position".
uint64_t gf_halfHourBit(int64_t halfHour);
// Whether the set holds half hour h; throws like gf_halfHourBit.
inline bool gf_hasHalfHour(uint64_t slots, int64_t halfHour) { return (slots & gf_halfHourBit(halfHour)) != 0; }

// The set of the comma-separated slot numbers. A field that does not start
// with a number, or whose number overflows, is logged (marked) and sets no
// bit; a number outside 0..47 is logged and then throws std::out_of_range
// "invalid bitset position".
HalfHourSet gf_hours2bitset(std::string_view text);

// The set slots ascending, separated by "," without blanks; "" for none.
std::string gf_bitset2hours(const HalfHourSet& slots);

}  // namespace vorn
