/*
 * Reads the parking settings a learned file carries, each as an optional value under its option's
 * name, and applies them to the live options, logging each value applied. A switch that is absent
 * from the file keeps its current value. An absent MAX_LIVE resets to no maximum, and an absent
 * parking percentage resets to its default. Lateral range is applied before auto range, and auto
 * range decides the final range.
 */
#include "airports/learned_settings.h"

#include <algorithm>
#include <array>
#include <string_view>

#include <fmt/format.h>

#include "airports/park_file.h"
#include "core/geometry.h"
#include "core/log.h"
#include "core/number_text.h"
#include "core/panel/panel_requests.h"
#include "core/panel/status_line.h"
#include "core/settings.h"
#include "core/settings_migration.h"

namespace vorn {

namespace {

constexpr int32_t kNoMaximum = -1;
// The choices a learned MAX_LIVE is rounded up to.
constexpr std::array<int32_t, 5> kLearnedMaxLiveChoices{10, 25, 50, 75, 100};
constexpr int32_t kMinPercentage = 0;
constexpr int32_t kMaxPercentage = 100;
constexpr float kHoursPerHalfHour = 0.5f;

void lf_logSetting(std::string_view name, std::string_view value) {
    gf_logIndented(fmt::format("{:24}: {}", name, value));
}

// An absent value leaves both the option and the log untouched.
void lf_applySwitch(BoolOption& option, const std::optional<bool>& value) {
    if (!value) return;
    option.value.store(*value);
    option.refresh();
    lf_logSetting(option.name, *value ? "true" : "false");
}

// RANGE gets the clamped value; rangeNm takes nm as given, and rangeMeters gets its metre count
// truncated to an integer.
void lf_setRange(int32_t clampedTo, double nm) {
    RANGE.value.store(RANGE.clamp(clampedTo));
    rangeNm.store(nm);
    rangeMeters.store(static_cast<int32_t>(nm * kMetersPerNauticalMile));
}

}  // namespace

// Rounds up to the nearest choice: 30 gives 50, 10 gives 10, 0 or any negative other than -1 gives
// 10, and anything above 100 gives 100. A value of -1 gives kMaxAircraftDefault.
int32_t lf_maxLiveChoice(int32_t maxLive) {
    if (maxLive == kNoMaximum) return kMaxAircraftDefault;
    for (const int32_t choice : kLearnedMaxLiveChoices)
        if (maxLive <= choice) return choice;
    return kLearnedMaxLiveChoices.back();
}

LearnedSettings lf_readLearnedSettings(const pugi::xml_document& document) {
    LearnedSettings s;
    s.learnSoft = lf_apfBoolParameter(document, LEARN_SOFT.name);
    s.maxLive = lf_apfIntParameter(document, MAX_LIVE.name);
    s.lateralRange = lf_apfIntParameter(document, LATERAL_RANGE.name);
    s.autoRange = lf_apfBoolParameter(document, AUTO_RANGE.name);
    s.parkFake = lf_apfBoolParameter(document, PARK_FAKE.name);
    s.week = lf_apfBoolParameter(document, WEEK.name);
    s.parkSoft = lf_apfBoolParameter(document, PARK_SOFT.name);
    s.parkingPercentage = lf_apfIntParameter(document, parking_percentage.name);
    s.initialLoadOnly = lf_apfBoolParameter(document, INITIAL_LOAD_ONLY.name);
    s.maxFit = lf_apfIntParameter(document, MAX_FIT.name);
    return s;
}

void lf_applyLearnedSettings(const LearnedSettings& s) {
    lf_applySwitch(LEARN_SOFT, s.learnSoft);

    if (s.maxLive) {
        // The rounded choice is then clamped by MAX_LIVE_SEL itself.
        const int32_t choice = MAX_LIVE_SEL.clamp(lf_maxLiveChoice(*s.maxLive));
        MAX_LIVE_SEL.value.store(choice);
        lf_logSetting(MAX_LIVE.name, fmt::format("{}", choice));
    } else {
        MAX_LIVE_SEL.value.store(kNoMaximum);
    }
    MAX_LIVE_SEL.refresh();

    if (s.lateralRange) {
        // The snapped value sets both the stored range and the nm range.
        const int32_t snapped = gf_snapRadiusNm(*s.lateralRange);
        lf_setRange(snapped, snapped);
        lf_logSetting(LATERAL_RANGE.name, fmt::format("{}", snapped));
        RANGE.refresh();
        RANGE.enable(true);
    }

    lf_applySwitch(AUTO_RANGE, s.autoRange);
    // With auto range off, the remembered manual range replaces any range just set from
    // LATERAL_RANGE. With it on, the current range is remembered as the manual one, an automatic
    // range is requested and the range control is disabled.
    if (!AUTO_RANGE.value.load()) {
        RANGE.enable(true);
        const int32_t remembered = manualRange.load();
        lf_setRange(remembered, remembered);
        gf_clearStatusLine();
    } else {
        manualRange.store(RANGE.value.load());
        autoRangeRequest.store(true);
        RANGE.enable(false);
    }
    RANGE.refresh();

    lf_applySwitch(PARK_FAKE, s.parkFake);
    lf_applySwitch(WEEK, s.week);
    lf_applySwitch(PARK_SOFT, s.parkSoft);

    if (s.parkingPercentage) {
        // A stored 120 is applied as 100.
        const int32_t percentage = std::clamp(*s.parkingPercentage, kMinPercentage, kMaxPercentage);
        parking_percentage.value.store(percentage);
        lf_logSetting(parking_percentage.name, fmt::format("{}", percentage));
    } else {
        parking_percentage.value.store(kDefaultParkingPercentage);
    }
    parking_percentage.refresh();

    lf_applySwitch(INITIAL_LOAD_ONLY, s.initialLoadOnly);

    if (s.maxFit) {
        const int32_t halfHours = MAX_FIT.clamp(*s.maxFit);
        MAX_FIT.value.store(halfHours);
        // Converts half hours to hours and adds half an hour, so 3 gives 2.0 and 0 gives 0.5.
        const float hours = static_cast<float>(halfHours) * kHoursPerHalfHour + kHoursPerHalfHour;
        MAX_FIT_FL.setFloatValue(hours);
        MAX_FIT_FL.refresh();
        gf_logIndented(fmt::format("{:24}: {} (max number of half hours, is {} hrs decimal)", MAX_FIT.name, halfHours,
                                   gf_numberText(hours)));
    }
}

}  // namespace vorn
