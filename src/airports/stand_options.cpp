/*
 * Fits aircraft sizes to stands, matches options to aircraft, and learns options from an
 * aircraft's stay at a stand. gf_recordStandOption adds an option for one registration's half hour
 * on one weekday, under the next free id. lf_learnStandOption, on each later call, ORs the half
 * hours since stay.stamp into the stay's option. When the stay has crossed into another weekday,
 * it records a new option instead and splits those half hours between the old and the new one. An
 * option holds its half hours as bits of one 64-bit mask for its weekday.
 */
#include "airports/stand_options.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <fmt/format.h>
#include <gsl/narrow>

#include "aircraft/dbase_regcodes.h"
#include "aircraft/type_data.h"
#include "core/geometry.h"
#include "core/half_hour_set.h"
#include "core/log.h"
#include "core/time_text.h"

namespace vorn {
namespace {

constexpr double kMetresToNm = kNauticalMilesPerMeter;
// A stand fits an aircraft this much larger than its radius.
constexpr double kFitMarginNm = 1.8 * kMetresToNm;
// Size steps of the fit: small aircraft up to the limit (compared as the
// single-precision value of 17.8 m), larger ones above.
constexpr double kSmallStepNm = 14.0 * kMetresToNm;
constexpr double kLargeStepNm = 21.0 * kMetresToNm;
constexpr double kSmallAircraftLimitNm = static_cast<double>(17.8F) * kMetresToNm;
// Sizes and radii arrive as metres / 1852; round-off of that division must not
// flip a size that lies exactly on a bound of the fit.
constexpr double kFitToleranceNm = 1e-6 * kMetresToNm;
// A pure number, compared against twice the quotient in lf_roundHalfAway, not a distance.
constexpr double kHalfStepTolerance = 1e-9;

// Learning windows in half hours: a stay reaching this many half hours past its stamp is not
// learned (cargo 12, heavy 8, others 6).
constexpr int64_t kCargoWindow = 12;
constexpr int64_t kHeavyWindow = 8;
constexpr int64_t kLearningWindow = 6;
constexpr int32_t kLastHalfHour = 47;
constexpr size_t kHalfHourListCapacity = 48;

// Only one trailing underscore is dropped: "ABC123_" gives "ABC123", "X__" gives "X_".
std::string_view lf_withoutGhostMark(std::string_view callsign) {
    if (!callsign.empty() && callsign.back() == '_') callsign.remove_suffix(1);
    return callsign;
}

// Id 0 marks an unused option, so it never finds one; of several options with the id, the first
// wins.
StandOption* lf_optionById(std::vector<StandOption>& options, uint32_t id) {
    if (id == 0) return nullptr;
    const auto found = std::find_if(options.begin(), options.end(), [id](const StandOption& o) { return o.optionId == id; });
    return found == options.end() ? nullptr : &*found;
}

// Rounds halves away from zero, also a quotient that misses the half by round-off.
double lf_roundHalfAway(double value) {
    // For 2.5, twice is 5.0 and nearestHalf is 5, so round(2.5) gives 3. For 2.4999999999, twice
    // misses 5 by 2e-10 (under the tolerance), so it also gives 3 where plain rounding gives 2.
    // For -0.5 it gives -1.
    const double twice = value * 2.0;
    const double nearestHalf = std::round(twice);
    if (std::fabs(twice - nearestHalf) < kHalfStepTolerance) return std::round(nearestHalf / 2.0);
    return std::round(value);
}

// The option's key is compared with the aircraft's registration.
bool lf_sameAircraftOnDay(const AircraftStrings& ac, uint32_t weekday, const StandOption& o) {
    return o.optionId != 0 && o.weekday == weekday && o.key == ac.registration && o.airline == ac.airline &&
           o.type == ac.type;
}

// Tests from high down to low inclusive; nothing is tested when high is below low.
bool lf_anyHalfHourBetween(uint64_t slots, int32_t high, int32_t low) {
    for (int32_t h = high; h >= low; --h)
        if (gf_hasHalfHour(slots, h)) return true;
    return false;
}

}  // namespace

// A stand fits when the aircraft is at most 1.8 m larger than its radius and less than half a step
// smaller. With a 20 m radius, a 17 m aircraft gives d = -3 m and 3/14 rounds to 0, so it fits.
// With a 30 m radius, 13/14 rounds to 1, so it does not. Exactly half a step smaller (7 m) rounds
// to 1 and does not fit either.
bool gf_standFits(const ParkStand& stand, double sizeNm) {
    const double d = sizeNm - stand.radiusNm;
    if (d > kFitMarginNm + kFitToleranceNm) return false;
    const double step = sizeNm <= kSmallAircraftLimitNm ? kSmallStepNm : kLargeStepNm;
    return gsl::narrow<int32_t>(lf_roundHalfAway(-d / step)) == 0;
}

// Any one test suffices; the airline-and-type test ignores callsigns altogether.
bool gf_optionMatchesAircraft(std::string_view callsign, const AircraftStrings& ac, const StandOption& o) {
    if (o.optionId == 0 || o.kind != kRealOption) return false;
    return callsign == o.callsign || callsign == o.coupledCallsign || (o.airline == ac.airline && o.type == ac.type);
}

// Only real used options of the registration on the slot's weekday count.
bool gf_optionUsedAroundHalfHour(int64_t slot, std::string_view registration, const StandOption& o) {
    if (o.optionId == 0 || o.weekday != static_cast<uint32_t>(gf_weekdayOf(slot)) || o.kind != kRealOption ||
        o.key != registration)
        return false;
    const int32_t h = gf_halfHourOf(slot);
    const int32_t day = static_cast<int32_t>(kHalfHoursPerDay);
    // The neighbours wrap within the same weekday's mask: half hour 0 checks 47, 0 and 1.
    return gf_hasHalfHour(o.slots, h) || gf_hasHalfHour(o.slots, (h + day - 1) % day) ||
           gf_hasHalfHour(o.slots, (h + 1) % day);
}

// Empty options give 1; ids freed below the largest are not reused.
uint32_t gf_nextOptionId(const std::vector<StandOption>& options) {
    uint32_t largest = 0;
    for (const StandOption& o : options) largest = std::max(largest, o.optionId);
    return largest + 1;
}

std::optional<uint32_t> gf_recordStandOption(std::vector<StandOption>& options, const AircraftStrings& ac,
                                             uint32_t kind, int64_t slot, std::string_view callsign,
                                             const std::string& key) {
    if (key.empty()) return std::nullopt;
    const std::string trimmed(lf_withoutGhostMark(callsign));
    // A new option holds only the slot's half hour; learning adds more later.
    const uint64_t slots = gf_halfHourBit(gf_halfHourOf(slot));
    const auto weekday = static_cast<uint32_t>(gf_weekdayOf(slot));
    const uint32_t id = gf_nextOptionId(options);
    std::string airline = ac.airline;
    std::string type = ac.type;
    // A registration in the regcode database overrides the aircraft's airline and type, taking its
    // operator when set, else its airline.
    if (const auto record = gf_findDbaseRegcode(key)) {
        airline = record->opr.empty() ? record->airl : record->opr;
        type = record->type;
    }
    // A duplicate is an option with the same key, weekday, callsign and this exact one-bit mask;
    // an option that has learned more bits is not one.
    const bool known = std::any_of(options.begin(), options.end(), [&](const StandOption& o) {
        return o.optionId != 0 && o.key == key && o.weekday == weekday && o.slots == slots && o.callsign == trimmed;
    });
    if (known) return std::nullopt;
    StandOption option;
    option.airline = std::move(airline);
    option.type = std::move(type);
    option.key = key;
    option.callsign = trimmed;
    option.slots = slots;
    option.optionId = id;
    option.weekday = weekday;
    option.scheduled = 0;
    option.kind = kind;
    options.push_back(std::move(option));
    return id;
}

// The first callsign fills callsign; any other replaces coupledCallsign, so only the latest second
// callsign is kept.
void lf_addCallsignToOption(std::vector<StandOption>& options, uint32_t id, std::string_view callsign) {
    const std::string_view trimmed = lf_withoutGhostMark(callsign);
    if (trimmed.empty()) return;
    StandOption* option = lf_optionById(options, id);
    if (!option) return;
    if (option->callsign.empty())
        option->callsign = trimmed;
    else if (trimmed != option->callsign && trimmed != option->coupledCallsign)
        option->coupledCallsign = trimmed;
}

// Drains halfHours from its back (oldest first), ORing each bit; a missing id leaves the list
// untouched and returns false.
bool updateOptions(std::vector<StandOption>& options, std::vector<int32_t>& halfHours, uint32_t id) {
    StandOption* option = lf_optionById(options, id);
    if (!option) return false;
    try {
        while (!halfHours.empty()) {
            option->slots |= gf_halfHourBit(halfHours.back());
            halfHours.pop_back();
        }
        return true;
    } catch (const std::exception& e) {
        gf_logLine(fmt::format("{} exception:{}", "updateOptions", e.what()));
        return false;
    }
}

bool updateOptionsWrapped(std::vector<StandOption>& options, std::vector<int32_t>& halfHours, uint32_t firstId,
                          uint32_t secondId) {
    try {
        StandOption* first = lf_optionById(options, firstId);
        if (!first) return false;
        // For a list [1, 0, 47] (newest first), the old option takes 47 and stops at the day's
        // last half hour. The new one then takes 0, and 1 stays. An oldest entry of 0 means
        // nothing falls on the old day.
        if (!halfHours.empty() && halfHours.back() != 0) {
            while (!halfHours.empty()) {
                const int32_t h = halfHours.back();
                halfHours.pop_back();
                first->slots |= gf_halfHourBit(h);
                if (h == kLastHalfHour) break;
            }
        }
        StandOption* second = lf_optionById(options, secondId);
        if (!second) return false;
        // The newest half hour stays: the new option holds it already.
        while (halfHours.size() >= 2) {
            second->slots |= gf_halfHourBit(halfHours.back());
            halfHours.pop_back();
        }
        return true;
    } catch (const std::exception& e) {
        gf_logLine(fmt::format("{} exception:{}", "updateOptionsWrapped", e.what()));
        return false;
    }
}

// Pushes newest first: the slot's half hour, then each earlier one, n in all, so the back is the
// oldest.
void lf_walkBackHalfHours(std::vector<int32_t>& halfHours, int64_t n, int64_t slot) {
    for (int64_t i = 0; i < n; ++i) {
        halfHours.push_back(gf_halfHourOf(slot));
        slot = gf_slotsBefore(slot, 1);
    }
}

void lf_recordAcrossMidnight(std::vector<StandOption>& options, int64_t slot, std::string_view callsign, int64_t n,
                             uint32_t oldId, uint32_t newId) {
    std::vector<int32_t> halfHours;
    halfHours.reserve(kHalfHourListCapacity);
    lf_walkBackHalfHours(halfHours, n, slot);
    updateOptionsWrapped(options, halfHours, oldId, newId);
    lf_addCallsignToOption(options, oldId, callsign);
    lf_addCallsignToOption(options, newId, callsign);
}

int64_t gf_learningWindow(const AircraftData& ac) {
    if (ac.cargo) return kCargoWindow;
    if (ac.sizeCategory == static_cast<uint32_t>(SizeCategory::Heavy)) return kHeavyWindow;
    return kLearningWindow;
}

bool lf_learnStandOption(int64_t now, std::vector<StandOption>& options, uint32_t optionId, StandStay& stay,
                         const AircraftData& ac, const std::string& key, uint32_t kind) {
    // Id 0 (no option) or an unchanged stamp leaves nothing to learn, and the stay stands.
    if (optionId == 0 || now == stay.stamp) return true;
    const int64_t n = gf_halfHoursBetween(stay.stamp, now);
    // A stamp not before now, or a stay reaching the window, is not learned.
    if (n < 1 || n >= gf_learningWindow(ac)) return false;
    if (gf_weekdayOf(now) != gf_weekdayOf(stay.stamp)) {
        const auto added = gf_recordStandOption(options, ac, kind, now, ac.callsign, key);
        // When the new day already holds such an option, nothing is learned and the stamp is kept.
        if (!added) return false;
        lf_recordAcrossMidnight(options, now, ac.callsign, n, optionId, *added);
        // The stay continues under the new option.
        stay.optionId = *added;
    } else {
        std::vector<int32_t> halfHours;
        halfHours.reserve(kHalfHourListCapacity);
        lf_walkBackHalfHours(halfHours, n, now);
        updateOptions(options, halfHours, optionId);
        lf_addCallsignToOption(options, optionId, ac.callsign);
    }
    // Moving the stamp makes the next call add only the half hours after now.
    stay.stamp = now;
    return true;
}

bool lf_optionUsedBefore(const AircraftStrings& ac, uint32_t weekday, int32_t halfHour, int32_t window,
                         const StandOption& o) {
    if (!lf_sameAircraftOnDay(ac, weekday, o)) return false;
    // Looks back window half hours within the day, clamped at 0: half hour 3 with window 6 tests 3
    // down to 0.
    return lf_anyHalfHourBetween(o.slots, halfHour, std::max(halfHour - window, 0));
}

bool lf_optionUsedLateInDay(const AircraftStrings& ac, uint32_t weekday, int32_t n, const StandOption& o) {
    if (n < 0 || !lf_sameAircraftOnDay(ac, weekday, o)) return false;
    // The last n + 1 half hours of the day: n = 2 tests 47, 46 and 45.
    return lf_anyHalfHourBetween(o.slots, kLastHalfHour, std::max(kLastHalfHour - n, 0));
}

}  // namespace vorn
