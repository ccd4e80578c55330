#pragma once
// UTC time texts.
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

}  // namespace vorn
