#pragma once
// Texts of numbers for the log and the main window: whole or one-decimal
// numbers, plural endings, percentages, and the star lines of log headings.
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn {

// "{:.0f}" when the value is whole, else "{:.1f}".
std::string gf_numberText(float value);

// "" for a count of 1 (or a count whose top bit is set), else "s".
std::string gf_pluralSuffix(uint64_t count);
// "" for 1 or a negative count, else "s".
std::string gf_pluralSuffixInt(int32_t count);

// round(part * 100 / whole); 0 when whole < 1. A result beyond 32 bits
// throws gsl::narrowing_error.
int32_t gf_percent(int64_t part, int64_t whole);

// A log heading: widthBefore + widthAfter (rounded up to even) asterisks with
// the text in the middle between blanks, or the text alone when it does not
// leave room; a line feed before and after when asked.
std::string gf_starBannerLine(int32_t widthBefore, int32_t widthAfter, bool lineFeedBefore, bool lineFeedAfter,
                              std::string_view text);

}  // namespace vorn
