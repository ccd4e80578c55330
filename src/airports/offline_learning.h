#pragma once
// Whether an airport's stock park file carries enough live-traffic statistics
// to learn from offline.
#include <cstdint>
#include <string_view>

namespace vorn {

// Live traffic of more than this many weeks makes a stock file fit for offline learning.
inline constexpr int32_t kOfflineLearningMinWeeks = 27;

// Downloads the airport's stock park file to code + ".xml" in the current
// folder and removes it again: suitable when it holds a quality value and a
// "RT_traffic_week" of 27 or more. Logs the address, a failed download
// (marked), a file that does not load and an unsuitable verdict. A failing
// removal throws std::filesystem::filesystem_error.
bool lf_suitableForOfflineLearning(std::string_view code);

}  // namespace vorn
