#pragma once
// The scan of the simulator's scenery for add-on airports, and the stock
// airports path (the simulator's Scenery folder) that it starts from.
#include <filesystem>
#include <string_view>

namespace vorn {

// Scans the scenery for add-on airports; may throw, which ends the run.
void gf_scanAddonAirports();

// Set by every start-up from SIM_INSTALL_PATH, emptied before a restart.
void gf_setStockAirportsPath(const std::filesystem::path& path);
std::filesystem::path gf_stockAirportsPath();
// True when the path text (UTF-8) contains the stock airports path; an empty
// stock airports path is contained in nothing.
bool gf_containsStockAirportsPath(std::string_view path);

}  // namespace vorn
