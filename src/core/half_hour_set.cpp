#include "core/half_hour_set.h"

#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

#include "core/log.h"

namespace vorn {

uint64_t gf_halfHourBit(int64_t halfHour) {
    if (halfHour < 0 || halfHour >= static_cast<int64_t>(kHalfHoursPerDay))
        throw std::out_of_range("invalid bitset position");
    return uint64_t{1} << halfHour;
}

HalfHourSet gf_hours2bitset(std::string_view text) {
    HalfHourSet slots;
    if (text.empty()) return slots;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(',', start);
        const std::string_view field = text.substr(start, end == std::string_view::npos ? end : end - start);
        int32_t value = 0;
        const auto [ptr, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
        const bool parsed = ec == std::errc{};
        if (!parsed || value < 0 || value >= static_cast<int32_t>(kHalfHoursPerDay))
            gf_logMarked(fmt::format("{} invalid hour '{}' in {}", "gf_hours2bitset", field, text));
        if (parsed) {
            gf_halfHourBit(value);  // throws for a slot outside the day
            slots.set(static_cast<size_t>(value));
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return slots;
}

std::string gf_bitset2hours(const HalfHourSet& slots) {
    std::string text;
    for (size_t i = 0; i < slots.size(); ++i) {
        if (!slots.test(i)) continue;
        if (!text.empty()) text += ',';
        text += std::to_string(i);
    }
    return text;
}

}  // namespace vorn
