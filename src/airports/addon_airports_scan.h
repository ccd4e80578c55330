#pragma once
// The scan of the simulator's scenery for add-on airports, and the stock
// airports path (the simulator's Scenery folder) that it starts from.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// Scans the scenery for add-on airports: the folders of the simulator's
// scenery lists (AFG_AUTOMATIC) or of afolder0..afolder9, a park file or a
// link file for each add-on airport found, the report
// output\info\AirportsScanLog.txt, the off-line learning copies, and
// SCAN_AIRPORTS switched off. Throws UserErrorException 49 (manual mode
// without a folder) or 42 (a folder inside the stock airports), and the
// file-system errors outside the folder walks; that ends the run.
void gf_scanAddonAirports();

// The non-empty afolder settings in order; UserErrorException 42 naming
// the setting for one inside the stock airports.
std::vector<std::string> lf_readAfolders();

// Scans the folders and writes the report (everything up to the report file);
// the messages are then emptied.
void lf_scanAndReport(const std::vector<std::string>& folders);
// lf_scanAndReport, then the off-line learning copies and the list of the
// files written; true when the scan wrote a link or park file.
bool lf_writeScanResults(const std::vector<std::string>& folders);

// Set by every start-up from SIM_INSTALL_PATH, emptied before a restart.
void gf_setStockAirportsPath(const std::filesystem::path& path);
std::filesystem::path gf_stockAirportsPath();
// True when the path text (UTF-8) contains the stock airports path; an empty
// stock airports path is contained in nothing.
bool gf_containsStockAirportsPath(std::string_view path);

}  // namespace vorn
