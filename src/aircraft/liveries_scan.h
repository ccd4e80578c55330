#pragma once
// The liveries scan's driver: the list of livery folders, the walk of each
// folder in turn, the report files.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "aircraft/addon_discovery.h"
#include "aircraft/livery_data.h"

namespace vorn {

// Room reserved in the folder list (the number of lfolder settings).
inline constexpr size_t kLiveryFolderReserve = 10;
// The highest folder index; later folders share it.
inline constexpr int32_t kHighestFolderIndex = 10;

// The livery folders: with LIG_AUTOMATIC those of the simulator's add-on
// lists, else the non-empty lfolder0 to lfolder9 in order.
LiveryFolderList lf_buildLiveryFolderList();

// Scans one existing folder with its folder index and gives the number of
// liveries found in it.
using LiveryFolderScan = std::function<uint64_t(int32_t folderIndex, const std::filesystem::path& folder)>;

// Walks the folder list in order: numbers the existing folders 1 to 10 (later
// ones keep 10), logs and skips missing entries and files, and scans each
// folder unless the run is stopping, logging its count. Gives the total.
// A failed status query (other than "not found") is thrown.
uint64_t lf_scanFolderList(const LiveryFolderList& folders, const LiveryFolderScan& scanFolder);

// What the walk of the folder list came to.
enum class LiveriesScanOutcome { Found, NoneFound, Stopped };
using LiveryFoldersScan = std::function<LiveriesScanOutcome(const LiveryFolderList& folders)>;

// The scan with SCAN_LIVERIES on, up to the processing of its result: builds
// the folder list, has scanFolders scan it, then switches SCAN_LIVERIES off
// and saves it. True when the result is to be processed; false when the run
// stopped during the scan (SCAN_LIVERIES then stays on, so that the next
// start-up scans again). Throws UserErrorException 48 (manual mode without
// folders), 43 (automatic mode, no livery found) or 53 (manual mode, none);
// an exception of scanFolders (54: LiveriesScanned.xml not saved) passes
// through with SCAN_LIVERIES still on.
bool lf_runLiveriesScan(const LiveryFoldersScan& scanFolders);

// Empties scannedLiveries, removes the previous reports and scans every folder
// of the list; then, unless the run stopped or nothing was found, corrects,
// prioritizes, sorts and cleans the liveries, writes LiveriesScanned.xml and
// the reports, and empties the scan's lists. When LiveriesScanned.xml cannot
// be saved, the lists are emptied and UserErrorException 54 is thrown.
LiveriesScanOutcome lf_scanLiveryFolders(const LiveryFolderList& folders);

// Of the liveries that share an airline and a type, keeps only those of the
// lowest folder index (LIG_PRIORITIZE).
void lf_keepFirstFolderLiveries(std::vector<LiveryData>& liveries);

// Corrects the scanned liveries with the registration data of the aircraft
// database; each change becomes a line of AirlineModelConversions.txt.
void lf_logLiveryFixes();
// The lines of AirlineModelConversions.txt of the current scan.
const std::vector<std::string>& gf_airlineModelConversions();

// Writes the report files of the scan and their log lines.
void lf_summarizeLiveriesScan();
// Creates output\errors with its missing parents and writes Fixes.txt; a
// failure is logged.
void lf_createReportFolder();
// Empties the scan's lists at its end.
void lf_clearScanLists();

// Removes the previous scan's report files and then output\errors when it is
// empty. The previous LiveriesScanned.xml and AirlineModelConversions.txt stay
// (each is replaced when the new one is written). The first failure is logged
// once and ends the removals.
void lf_removeScanReports();

// Replaces the file with the lines, each followed by CR LF, through a temporary
// file beside it. False when it cannot be written (nothing changed).
bool gf_writeLinesToFile(const std::vector<std::string>& lines, const std::filesystem::path& path);

// How a report file's list is ordered before it is written.
enum class ReportOrder { Arrival, Sorted, SortedUnique };
// Orders the lines as asked and writes them (lines not empty; caller checks).
void lf_writeReport(std::vector<std::string> lines, ReportOrder order, const std::filesystem::path& path);

}  // namespace vorn
