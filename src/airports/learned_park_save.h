#pragma once
// Saving what the live traffic taught about the park airport's stands into
// the learned file of its park file, where the next read finds it. Worker thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "airports/park_stands.h"

namespace vorn {

// The stands a save writes: every stand of a handmade file; otherwise the
// stands that are manual, changed or still have options once their scheduled
// options are dropped (the stands themselves lose those too).
std::vector<ParkStand> lf_standsToSave(std::vector<ParkStand>& stands, bool handmade);

// "hh:mm:ss" taken from a time text of gf_timeToText; "--:--:--" when the
// text has no time of day.
std::string gf_timeOfDayFromText(std::string_view timeText);

// Writes the learned file of the loaded park file (parkFileName, parkFileInfo)
// for the airport, reports it on the status line and in the log, and then sets
// the stand-update count to 0 and clears learnSoftSuspended and
// parkParamsChanged. True when the file was saved. A failing folder check or
// creation throws std::filesystem::filesystem_error.
bool gf_saveApf(std::string_view code, std::vector<ParkStand>& stands);

}  // namespace vorn
