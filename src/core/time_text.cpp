/*
 * Converts seconds since 1970 into UTC calendar fields and fixed-width texts, picks the traffic's
 * or the wall clock's "now", and does the week arithmetic of the parking statistics' half-hour
 * slots. gf_utcFields is the one calendar conversion, and every text and slot is built from it.
 * The time-of-day and date texts are cut by position out of gf_timeToText's 24-character form, so
 * a change to that format string needs the offsets below changed with it. A packed weekday and
 * half hour is turned into a week slot 0..335, moved, and packed again, so every step wraps around
 * the week.
 */
#include "core/time_text.h"

#include <array>
#include <cmath>
#include <ctime>

#include <fmt/format.h>

#include "core/traffic_time.h"

namespace vorn {

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// The largest time the Windows calendar conversion accepts: 3000-12-31 23:59:59.
constexpr int64_t kLastConvertibleTime = 32535215999;

constexpr std::array<const char*, 13> kMonthNames{"???", "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Okt", "Nov", "Dec"};
// Index 1 is Monday and 7 is Sunday; callers turn UtcFields' Sunday 0 into 7 before indexing.
constexpr std::array<const char*, 8> kWeekdayNames{"???", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// "Www Mmm dd hh:mm:ss yyyy": hh:mm:ss starts 13 characters before the end,
// the month and day at 4, the year at 20.
constexpr size_t kTimeTextLength = 24;
// For "Thu Jan 01 00:00:00 1970": 24 - 13 = 11, and the 8 characters from there are "00:00:00".
constexpr size_t kTimeOfDayFromEnd = 13;
constexpr size_t kTimeOfDayLength = 8;
constexpr size_t kMonthDayPos = 4;
constexpr size_t kMonthDayLength = 6;
constexpr size_t kYearPos = 20;
constexpr size_t kYearLength = 4;
constexpr const char* kNoTimeOfDay = "--:--:--";
constexpr const char* kNoDate = "--- --, ----";

constexpr int kSlotsPerDay = 48;

// Any text that is not 24 characters long, such as "Invalid time", gives the dashes instead of a
// cut in the wrong place.
std::string lf_timeOfDayOf(int64_t t) {
    const std::string text = gf_timeToText(t);
    if (text.size() != kTimeTextLength) return kNoTimeOfDay;
    return text.substr(text.size() - kTimeOfDayFromEnd, kTimeOfDayLength);
}

}  // namespace

bool gf_utcFields(int64_t t, UtcFields& out) {
    // Rejecting negative times keeps days and rest non-negative, because truncating division would
    // give a negative rest for them.
    if (t < 0 || t > kLastConvertibleTime) return false;
    const int64_t days = t / kSecondsPerDay;
    const int64_t rest = t % kSecondsPerDay;
    // Civil date from days since 1970-01-01 (Howard Hinnant's algorithm).
    const int64_t z = days + 719468;
    const int64_t era = z / 146097;
    const int64_t doe = z - era * 146097;
    // The year is counted from March, so a leap day falls at its end. For t = 0: doe = 135080, yoe
    // = 369, doy = 306, mp = 10, d = 1, m = 1 and y = 1970, which is 1970-01-01.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    out.year = static_cast<int>(y);
    out.month = static_cast<int>(m);
    out.day = static_cast<int>(d);
    out.weekday = static_cast<int>((days + 4) % 7);  // 1970-01-01 was a Thursday
    out.hour = static_cast<int>(rest / 3600);
    out.minute = static_cast<int>(rest % 3600 / 60);
    out.second = static_cast<int>(rest % 60);
    return true;
}

std::string gf_timeToText(int64_t secondsSince1970) {
    UtcFields f;
    if (!gf_utcFields(secondsSince1970, f)) return "Invalid time";
    // Sunday 0 becomes 7 so that it indexes kWeekdayNames.
    const int weekday = f.weekday == 0 ? 7 : f.weekday;
    const char* weekdayName = weekday >= 1 && weekday <= 7 ? kWeekdayNames[weekday] : "???";
    const char* monthName = f.month >= 1 && f.month <= 12 ? kMonthNames[f.month] : "???";
    // The names have three letters and the day and time fields are padded to two digits, so any
    // year of four digits gives exactly 24 characters.
    return fmt::format("{:3} {:3} {:02} {:02}:{:02}:{:02} {:4}", weekdayName, monthName, f.day, f.hour,
                       f.minute, f.second, f.year);
}

int64_t gf_wallClockNow() { return static_cast<int64_t>(std::time(nullptr)); }

int64_t gf_timeSourceNow() {
    if (professionalEdition.load()) {
        // The traffic time comes from outside: a value the calendar cannot
        // take (not finite, before 1970, far future) is not used.
        const double t = trafficTime.load();
        // The two atomics are read one after the other without a lock. The lower bound skips the 0
        // stored before the first traffic, and the extra 1.0 lets a fraction beyond the last
        // convertible second still truncate to it.
        if (std::isfinite(t) && t >= 1.0 && t < static_cast<double>(kLastConvertibleTime) + 1.0)
            return static_cast<int64_t>(t);
    }
    return gf_wallClockNow();
}

std::string gf_timeOfDayNow() { return lf_timeOfDayOf(gf_wallClockNow()); }

std::string gf_simTimeOfDay() { return lf_timeOfDayOf(gf_timeSourceNow()); }

std::string gf_currentDateText() {
    const std::string text = gf_timeToText(gf_wallClockNow());
    if (text.size() != kTimeTextLength) return kNoDate;
    // For "Tue Dec 08 08:46:02 2026" this joins "Dec 08" and "2026" into "Dec 08, 2026".
    return fmt::format("{}, {}", text.substr(kMonthDayPos, kMonthDayLength), text.substr(kYearPos, kYearLength));
}

int32_t gf_halfHourSlot(int hour, int minute, int second) {
    // 10:29:30 gives slot 21 and 10:29:29 gives slot 20. The modulo turns hour 24 into slot 0 or
    // 1.
    const int secondHalf = minute > 29 || (minute == 29 && second >= 30) ? 1 : 0;
    return (hour * 2 + secondHalf) % kSlotsPerDay;
}

int64_t gf_weekdayAndHalfHourAt(int64_t secondsSince1970) {
    UtcFields f;
    // A time the calendar cannot take gives -1 for both the weekday and the half hour.
    if (!gf_utcFields(secondsSince1970, f)) return gf_packWeekdayAndHalfHour(-1, -1);
    const int32_t weekday = f.weekday == 0 ? 7 : f.weekday;
    return gf_packWeekdayAndHalfHour(weekday, gf_halfHourSlot(f.hour, f.minute, f.second));
}

int64_t gf_weekdayAndHalfHour() { return gf_weekdayAndHalfHourAt(gf_timeSourceNow()); }

int64_t gf_weekSlot(int64_t packed) {
    // Monday 0 is week slot 0 and Sunday 47 is 6 * 48 + 47 = 335. The double modulo brings a
    // negative sum into 0..335 as well.
    const int64_t slot = (static_cast<int64_t>(gf_weekdayOf(packed)) - 1) * kSlotsPerDay + gf_halfHourOf(packed);
    return ((slot % kHalfHoursPerWeek) + kHalfHoursPerWeek) % kHalfHoursPerWeek;
}

int64_t gf_packWeekSlot(int64_t weekSlot) {
    // For -1: slot 335, weekday 335 / 48 + 1 = 7 and half hour 335 % 48 = 47, which is Sunday 47.
    const int64_t slot = ((weekSlot % kHalfHoursPerWeek) + kHalfHoursPerWeek) % kHalfHoursPerWeek;
    return gf_packWeekdayAndHalfHour(static_cast<int32_t>(slot / kSlotsPerDay + 1),
                                     static_cast<int32_t>(slot % kSlotsPerDay));
}

int64_t gf_slotsBefore(int64_t packed, uint64_t halfHours) {
    // The unsigned count is reduced modulo the week before it is converted, so it fits int64; 337
    // half hours back is the same as 1.
    const auto back = static_cast<int64_t>(halfHours % static_cast<uint64_t>(kHalfHoursPerWeek));
    return gf_packWeekSlot(gf_weekSlot(packed) - back);
}

int64_t gf_slotsAfter(int64_t packed, uint64_t halfHours) {
    const auto ahead = static_cast<int64_t>(halfHours % static_cast<uint64_t>(kHalfHoursPerWeek));
    return gf_packWeekSlot(gf_weekSlot(packed) + ahead);
}

int64_t gf_halfHoursBetween(int64_t from, int64_t to) {
    // From Sunday 47 (335) to Monday 0 (0) gives (0 - 335 + 336) % 336 = 1.
    return (gf_weekSlot(to) - gf_weekSlot(from) + kHalfHoursPerWeek) % kHalfHoursPerWeek;
}

}  // namespace vorn
