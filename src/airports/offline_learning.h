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
// removal throws std::filesystem::filesystem_error. serverFailed, when given,
// tells whether the request failed other than with "not there".
bool lf_suitableForOfflineLearning(std::string_view code, bool* serverFailed = nullptr);

// The checks of one airports scan. Once a request of the scan has failed other
// than with "not there" (no connection, a server that holds it), the server is
// asked nothing more in that scan: each further airport is taken as one whose
// request failed (not suitable), and one log line says so.
class OfflineLearningCheck {
public:
    bool suitable(std::string_view code);

private:
    bool serverFailed_ = false;
    bool skipLogged_ = false;
};

}  // namespace vorn
