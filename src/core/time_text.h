#pragma once
// UTC time texts, and the weekday and half-hour slot of the parking statistics.
// None of these throws: a time the calendar cannot convert gives a placeholder.
#include <cstdint>
#include <string>

namespace vorn {

// "Www Mmm dd hh:mm:ss yyyy" of a UTC time in seconds since 1970, for example
// "Tue Dec 08 08:46:02 2026" (October is "Okt"). A time outside what the
// calendar conversion takes (before 1970 or after the year 3000) gives "Invalid time".
std::string gf_timeToText(int64_t secondsSince1970);

// Calendar fields of a UTC time; false when the time is outside the range above.
struct UtcFields {
    int year = 0;
    int month = 0;    // 1..12
    int day = 0;      // 1..31
    int weekday = 0;  // 0 = Sunday .. 6 = Saturday
    int hour = 0;
    int minute = 0;
    int second = 0;
};
bool gf_utcFields(int64_t secondsSince1970, UtcFields& out);

// The wall clock, whole seconds since 1970 UTC.
int64_t gf_wallClockNow();
// "Now" of the traffic: the latest traffic time (whole seconds) when a
// professional edition sends traffic and that time is set and convertible,
// otherwise the wall clock.
int64_t gf_timeSourceNow();

// "hh:mm:ss" of the wall clock.
std::string gf_timeOfDayNow();
// "hh:mm:ss" of the traffic's "now".
std::string gf_simTimeOfDay();
// "Mmm dd, yyyy" of the wall clock, for example "Dec 08, 2026".
std::string gf_currentDateText();

// Weekday 1 (Monday) to 7 (Sunday) in the low 32 bits and the half-hour slot
// 0 to 47 in the high 32 bits, of the traffic's "now". A half that cannot be
// computed is -1. The second slot of an hour begins at hh:29:30.
int64_t gf_weekdayAndHalfHour();
// The same of a given time.
int64_t gf_weekdayAndHalfHourAt(int64_t secondsSince1970);
// The slot of a time of day: hour * 2, plus 1 from hh:29:30 on.
int32_t gf_halfHourSlot(int hour, int minute, int second);

inline int64_t gf_packWeekdayAndHalfHour(int32_t weekday, int32_t halfHour) {
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(halfHour)) << 32) |
                                static_cast<uint32_t>(weekday));
}
inline int32_t gf_weekdayOf(int64_t weekdayAndHalfHour) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(weekdayAndHalfHour)));
}
inline int32_t gf_halfHourOf(int64_t weekdayAndHalfHour) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(weekdayAndHalfHour) >> 32));
}

// Week arithmetic of packed slots: a week has 336 half hours, and every step
// wraps around it (Sunday 47 is followed by Monday 0).
inline constexpr int64_t kHalfHoursPerWeek = 336;
// The slot of the week's clock (0..335) of a packed weekday and half hour,
// taken modulo the week.
int64_t gf_weekSlot(int64_t weekdayAndHalfHour);
// The packed weekday and half hour of a slot of the week's clock, modulo the week.
int64_t gf_packWeekSlot(int64_t weekSlot);
// The packed weekday and half hour so many half hours earlier.
int64_t gf_slotsBefore(int64_t weekdayAndHalfHour, uint64_t halfHours);
// The packed weekday and half hour so many half hours later.
int64_t gf_slotsAfter(int64_t weekdayAndHalfHour, uint64_t halfHours);
// The half hours from one slot forward to another, 0..335 (0 for the same slot).
int64_t gf_halfHoursBetween(int64_t fromWeekdayAndHalfHour, int64_t toWeekdayAndHalfHour);

}  // namespace vorn
