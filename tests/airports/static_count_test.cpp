// The wanted number of static aircraft of an airport and the percentage the
// panel shows beside it.
#include "airports/static_count.h"

#include <gtest/gtest.h>

#include "core/settings.h"

namespace vorn {
namespace {

TEST(WantedStatic, APercentageOfTheStandsWithSmallAirportsAndTheCap) {
    const struct {
        const char* what;
        uint64_t stands;
        int32_t setting, custom, cap;
        int32_t wanted, percent;
    } cases[] = {
        {"1 stand at any percentage", 1, 0, -1, -1, 1, 0},
        {"3 stands at 30 %", 3, 30, -1, -1, 1, 30},
        {"3 stands at 50 %: 1.5 rounded up", 3, 50, -1, -1, 2, 50},
        {"4 stands at 30 %: 1.2", 4, 30, -1, -1, 1, 30},
        {"10 stands at 25 %: 2.5 rounded up", 10, 25, -1, -1, 3, 25},
        {"custom 0 with more than 3 stands", 10, 30, 0, -1, 0, 0},
        {"custom 0 with 2 stands", 2, 30, 0, -1, 1, 0},
        {"custom -1: the setting", 10, 40, -1, -1, 4, 40},
        {"MAX_PARK_SEL 10 on 40", 100, 40, -1, 10, 10, 10},
        {"MAX_PARK_SEL above the wanted number", 100, 40, -1, 50, 40, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        parking_percentage.value.store(c.setting);
        CUSTOM_PARKING_PERCENTAGE.value.store(c.custom);
        MAX_PARK_SEL.value.store(c.cap < 0 ? MAX_PARK_SEL.defaultValue : c.cap);
        const WantedStatic w = gf_wantedStatic(c.stands);
        EXPECT_EQ(w.count, c.wanted);
        EXPECT_EQ(w.percent, c.percent);
    }
    parking_percentage.value.store(parking_percentage.defaultValue);
    CUSTOM_PARKING_PERCENTAGE.value.store(CUSTOM_PARKING_PERCENTAGE.defaultValue);
    MAX_PARK_SEL.value.store(MAX_PARK_SEL.defaultValue);
}

}  // namespace
}  // namespace vorn
