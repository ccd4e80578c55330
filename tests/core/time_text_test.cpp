#include "core/time_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>

#include "core/traffic_time.h"

namespace vorn {
namespace {

// Seconds since 1970 of a few UTC times.
constexpr int64_t kSun20261206Midnight = 1796515200;    // Sun 2026-12-06 00:00:00
constexpr int64_t kTue20261208At082929 = 1796718569;    // Tue 2026-12-08 08:29:29
constexpr int64_t kSat20261212At235959 = 1797119999;    // Sat 2026-12-12 23:59:59
constexpr int64_t kThu20261015At122929 = 1792067369;    // Thu 2026-10-15 12:29:29

TEST(TimeTextTest, FormatsUtcTimes) {
    EXPECT_EQ(gf_timeToText(0), "Thu Jan 01 00:00:00 1970");
    EXPECT_EQ(gf_timeToText(kTue20261208At082929), "Tue Dec 08 08:29:29 2026");
    EXPECT_EQ(gf_timeToText(kThu20261015At122929), "Thu Okt 15 12:29:29 2026");
    EXPECT_EQ(gf_timeToText(-1), "Invalid time");
    EXPECT_EQ(gf_timeToText(std::numeric_limits<int64_t>::max()), "Invalid time");
}

struct SlotCase {
    int64_t time;
    int32_t weekday;
    int32_t halfHour;
};

TEST(TimeTextTest, WeekdayAndHalfHourOfATime) {
    const SlotCase cases[] = {
        {kSun20261206Midnight, 7, 0},
        {kSun20261206Midnight + 86400, 1, 0},          // Monday
        {kTue20261208At082929, 2, 16},
        {kTue20261208At082929 + 1, 2, 17},             // 08:29:30 begins the second half
        {kTue20261208At082929 + 31, 2, 17},            // 08:30:00
        {kTue20261208At082929 + 30 * 60 + 30, 2, 17},  // 08:59:59
        {kTue20261208At082929 + 30 * 60 + 31, 2, 18},  // 09:00:00
        {kThu20261015At122929, 4, 24},
        {kThu20261015At122929 + 1, 4, 25},
        {kSat20261212At235959, 6, 47},
        {kSat20261212At235959 - 30, 6, 47},            // 23:59:29
        {-1, -1, -1},
    };
    for (const SlotCase& c : cases) {
        const int64_t packed = gf_weekdayAndHalfHourAt(c.time);
        EXPECT_EQ(gf_weekdayOf(packed), c.weekday) << c.time;
        EXPECT_EQ(gf_halfHourOf(packed), c.halfHour) << c.time;
    }
}

TEST(TimeTextTest, PackingKeepsBothHalves) {
    const int64_t packed = gf_packWeekdayAndHalfHour(7, 47);
    EXPECT_EQ(packed & 0xFFFFFFFF, 7);
    EXPECT_EQ(packed >> 32, 47);
    EXPECT_EQ(gf_weekdayOf(gf_packWeekdayAndHalfHour(-1, 5)), -1);
    EXPECT_EQ(gf_halfHourOf(gf_packWeekdayAndHalfHour(3, -1)), -1);
}

TEST(TimeTextTest, WallClockTextsHaveTheirShape) {
    EXPECT_TRUE(std::regex_match(gf_timeOfDayNow(), std::regex(R"(\d\d:\d\d:\d\d)")));
    EXPECT_TRUE(std::regex_match(gf_currentDateText(), std::regex(R"([A-Z][a-z]{2} \d\d, \d{4})")))
        << gf_currentDateText();
}

class TimeSourceTest : public testing::Test {
protected:
    void TearDown() override {
        professionalEdition = false;
        trafficTime = 0.0;
    }
    static bool isWallClock(int64_t t) { return std::llabs(t - gf_wallClockNow()) <= 2; }
};

TEST_F(TimeSourceTest, ProfessionalEditionTakesTheTrafficTime) {
    professionalEdition = true;
    trafficTime = static_cast<double>(kTue20261208At082929) + 0.9;  // truncated, not rounded
    EXPECT_EQ(gf_timeSourceNow(), kTue20261208At082929);
    EXPECT_EQ(gf_simTimeOfDay(), "08:29:29");
    const int64_t packed = gf_weekdayAndHalfHour();
    EXPECT_EQ(gf_weekdayOf(packed), 2);
    EXPECT_EQ(gf_halfHourOf(packed), 16);
}

TEST_F(TimeSourceTest, WallClockUnlessAUsableTrafficTime) {
    trafficTime = static_cast<double>(kTue20261208At082929);
    EXPECT_TRUE(isWallClock(gf_timeSourceNow())) << "not a professional edition";

    professionalEdition = true;
    const double unusable[] = {0.0, 0.5, -3600.0, 1e300, std::nan(""), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity()};
    for (const double t : unusable) {
        trafficTime = t;
        EXPECT_TRUE(isWallClock(gf_timeSourceNow())) << t;
        EXPECT_TRUE(std::regex_match(gf_simTimeOfDay(), std::regex(R"(\d\d:\d\d:\d\d)"))) << t;
        EXPECT_GE(gf_weekdayOf(gf_weekdayAndHalfHour()), 1) << t;
    }
}

TEST(TimeTextTest, WeekArithmeticWrapsAroundTheWeek) {
    const auto at = [](int32_t weekday, int32_t halfHour) { return gf_packWeekdayAndHalfHour(weekday, halfHour); };
    const struct {
        int64_t slot;
        uint64_t halfHours;
        int64_t before, after;
    } cases[] = {
        {at(1, 1), 3, at(7, 46), at(1, 4)},
        {at(7, 46), 3, at(7, 43), at(1, 1)},
        {at(7, 47), 1, at(7, 46), at(1, 0)},
        {at(1, 0), 1, at(7, 47), at(1, 1)},
        {at(3, 10), 0, at(3, 10), at(3, 10)},
        {at(3, 10), 336 + 2, at(3, 8), at(3, 12)},
        {at(4, 0), 48, at(3, 0), at(5, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << gf_weekdayOf(c.slot) << " " << gf_halfHourOf(c.slot) << " by "
                                        << c.halfHours);
        EXPECT_EQ(gf_slotsBefore(c.slot, c.halfHours), c.before);
        EXPECT_EQ(gf_slotsAfter(c.slot, c.halfHours), c.after);
        EXPECT_EQ(gf_halfHoursBetween(c.before, c.slot), static_cast<int64_t>(c.halfHours % 336));
        EXPECT_EQ(gf_halfHoursBetween(c.slot, c.after), static_cast<int64_t>(c.halfHours % 336));
    }
    EXPECT_EQ(gf_weekSlot(at(1, 0)), 0);
    EXPECT_EQ(gf_weekSlot(at(7, 47)), 335);
    EXPECT_EQ(gf_halfHoursBetween(at(7, 46), at(1, 1)), 3);
    EXPECT_EQ(gf_halfHoursBetween(at(3, 11), at(3, 10)), 335);  // earlier is almost a week on
    EXPECT_EQ(gf_packWeekSlot(-1), at(7, 47));
    EXPECT_EQ(gf_packWeekSlot(336), at(1, 0));
}

}  // namespace
}  // namespace vorn
