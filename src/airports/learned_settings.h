#pragma once
// The parking settings a learned park file carries: read from the file whole,
// then applied to the settings and their controls in one go.
#include <cstdint>
#include <optional>

#include <pugixml.hpp>

namespace vorn {

struct LearnedSettings {
    std::optional<bool> learnSoft, autoRange, parkFake, week, parkSoft, initialLoadOnly;
    std::optional<int32_t> maxLive, lateralRange, parkingPercentage, maxFit;
};

// What a learned file without "parking_percentage" gets (and a park file without a learned file).
inline constexpr int32_t kDefaultParkingPercentage = 30;

LearnedSettings lf_readLearnedSettings(const pugi::xml_document& document);
// Sets, shows and logs the settings in the file's order; absent switches stay
// as they are. MAX_LIVE picks a choice of MAX_LIVE_SEL (absent: -1, no
// maximum); LATERAL_RANGE is snapped to a RANGE choice; parking_percentage is
// clamped to 0..100 (absent: 30); MAX_FIT sets MAX_FIT_FL.
void lf_applyLearnedSettings(const LearnedSettings& settings);
// MAX_LIVE_SEL's choice for a learned MAX_LIVE: -1 gives 500; any other value
// the smallest of 10, 25, 50, 75 and 100 that is not below it (30 gives 50),
// 100 above that.
int32_t lf_maxLiveChoice(int32_t maxLive);

}  // namespace vorn
