#include "core/number_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <gsl/narrow>

namespace vorn {

std::string gf_numberText(float value) {
    if (std::trunc(value) == value) return fmt::format("{:.0f}", value);
    return fmt::format("{:.1f}", value);
}

std::string gf_pluralSuffix(uint64_t count) {
    constexpr uint64_t kTopBit = uint64_t{1} << 63;
    return count == 1 || (count & kTopBit) != 0 ? "" : "s";
}

std::string gf_pluralSuffixInt(int32_t count) { return count == 1 || count < 0 ? "" : "s"; }

int32_t gf_percent(int64_t part, int64_t whole) {
    if (whole < 1) return 0;
    const double result = std::round(static_cast<double>(part) * 100.0 / static_cast<double>(whole));
    // Checked before the cast: a double beyond the target range cannot be cast at all.
    if (!(result >= std::numeric_limits<int32_t>::min() && result <= std::numeric_limits<int32_t>::max()))
        throw gsl::narrowing_error{};
    return static_cast<int32_t>(result);
}

std::string gf_starBannerLine(int32_t widthBefore, int32_t widthAfter, bool lineFeedBefore, bool lineFeedAfter,
                              std::string_view text) {
    std::string line = lineFeedBefore ? "\n" : "";
    int64_t width = int64_t{widthBefore} + widthAfter;
    width += width & 1;
    if (text.empty()) {
        line.append(static_cast<size_t>(std::max<int64_t>(width, 0)), '*');
    } else if (width > static_cast<int64_t>(text.size()) + 2) {
        const std::string stars(static_cast<size_t>(width / 2 - 1), '*');
        line += stars;
        line += ' ';
        line += text;
        line += ' ';
        line += stars;
    } else {
        line = text;
    }
    if (lineFeedAfter) line += '\n';
    return line;
}

}  // namespace vorn
