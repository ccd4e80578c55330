/*
 * Derives the wanted static-aircraft count and its shown percentage from the stand count and the
 * parking settings.
 */
#include "airports/static_count.h"

#include <algorithm>
#include <cmath>

#include <gsl/narrow>

#include "core/number_text.h"
#include "core/settings.h"

namespace vorn {
namespace {

// At or above this percentage two or three stands get their share.
constexpr int32_t kSmallAirportPercent = 50;
constexpr uint64_t kSmallAirportStands = 3;

}  // namespace

WantedStatic gf_wantedStatic(uint64_t n) {
    const int32_t custom = CUSTOM_PARKING_PERCENTAGE.value.load();
    const int32_t p = custom >= 0 ? custom : parking_percentage.value.load();
    WantedStatic wanted{1, p};
    // With p = 30, two stands keep count 1. Ten stands give round(3.0) = 3, and with p = 25 they
    // give round(2.5) = 3.
    if (n > 1 && (n > kSmallAirportStands || p >= kSmallAirportPercent))
        wanted.count = gsl::narrow<int32_t>(std::round(p * static_cast<double>(n) / 100.0));
    if (MAX_PARK_SEL.value.load() != MAX_PARK_SEL.defaultValue) {
        wanted.count = std::min(wanted.count, MAX_PARK_SEL.value.load());
        // The percentage is recomputed from the capped count so that the panel matches it.
        wanted.percent = gf_percent(wanted.count, static_cast<int64_t>(n));
    }
    return wanted;
}

}  // namespace vorn
