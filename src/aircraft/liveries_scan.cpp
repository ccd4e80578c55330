#include "aircraft/liveries_scan.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <system_error>

#include <fmt/format.h>

#include "aircraft/dbase_regcodes.h"
#include "aircraft/liveries.h"
#include "aircraft/livery_folder_walk.h"
#include "aircraft/livery_tables.h"
#include "aircraft/regcode_files.h"
#include "aircraft/scan_reports.h"
#include "aircraft/scanned_liveries.h"
#include "core/log.h"
#include "core/number_text.h"
#include "core/panel/panel_requests.h"
#include "core/panel/panel_state.h"
#include "core/panel/status_line.h"
#include "core/panel/window_area.h"
#include "core/paths.h"
#include "core/run_flags.h"
#include "core/settings.h"
#include "core/text_file.h"
#include "core/user_error.h"
#include "core/user_errors.h"
#include "core/xml_meta.h"

namespace vorn {

namespace fs = std::filesystem;

namespace {

// AirlineModelConversions.txt of the current scan; worker thread only.
std::vector<std::string> airlineModelConversions;

}  // namespace

void gf_scanLiveries() {
    // SCAN_LIVERIES switched on before the link stopped the last run before
    // its main loop could empty the tables: empty them here, on the worker,
    // so that this start-up builds them from the new scan.
    if (clearLiveryTablesRequest.exchange(false)) gf_clearLiveryTables();
    if (!SCAN_LIVERIES.value.load()) {
        gf_processScannedLiveries();
        return;
    }
    if (lf_runLiveriesScan(lf_scanLiveryFolders)) gf_processScannedLiveries();
}

LiveriesScanOutcome lf_scanLiveryFolders(const LiveryFolderList& folders) {
    scannedLiveries.clear();
    lf_removeScanReports();
    gf_readDontUseTitles();
    const uint64_t total = lf_scanFolderList(folders, [](int32_t folderIndex, const fs::path& folder) {
        const size_t before = scannedLiveries.size();
        lf_scanFolderForCfgFiles(folderIndex, folder);
        return static_cast<uint64_t>(scannedLiveries.size() - before);
    });
    if (gf_isStopping()) {
        // Nothing is written; the next scan starts with empty lists.
        scannedLiveries.clear();
        lf_clearScanLists();
        return LiveriesScanOutcome::Stopped;
    }
    if (scannedLiveries.empty()) {
        mainWindow.liveryCount.store(0);
        gf_invalidateArea(WindowArea::Panel);
        return LiveriesScanOutcome::NoneFound;
    }
    if (folders.size() > 1) gf_log("{} in total", total);
    lf_logLiveryFixes();
    if (LIG_PRIORITIZE.value.load()) lf_keepFirstFolderLiveries(scannedLiveries);
    gf_sortLiveries(scannedLiveries);
    scannedLiveries.erase(std::unique(scannedLiveries.begin(), scannedLiveries.end(), lf_sameLivery),
                          scannedLiveries.end());
    try {
        gf_writeScannedLiveries();
    } catch (const UserErrorException&) {
        // Nothing of this scan stands; SCAN_LIVERIES stays on for the next start.
        scannedLiveries.clear();
        lf_clearScanLists();
        throw;
    }
    scannedLiveries.clear();
    lf_summarizeLiveriesScan();
    lf_clearScanLists();
    gf_clearStatusLine();
    return LiveriesScanOutcome::Found;
}

void lf_keepFirstFolderLiveries(std::vector<LiveryData>& liveries) {
    std::map<std::pair<std::string_view, std::string_view>, int32_t> lowestIndex;
    for (const LiveryData& livery : liveries) {
        const auto [entry, added] = lowestIndex.try_emplace({livery.airl, livery.type}, livery.folderIndex);
        if (!added) entry->second = std::min(entry->second, livery.folderIndex);
    }
    // Decided before anything moves: the keys view into the records.
    std::vector<bool> keep;
    keep.reserve(liveries.size());
    for (const LiveryData& livery : liveries)
        keep.push_back(livery.folderIndex <= lowestIndex.at({livery.airl, livery.type}));
    std::vector<LiveryData> kept;
    kept.reserve(liveries.size());
    for (size_t i = 0; i < liveries.size(); ++i)
        if (keep[i]) kept.push_back(std::move(liveries[i]));
    liveries = std::move(kept);
}

void lf_logLiveryFixes() {
    const auto conversion = [](const LiveryData& livery, std::string_view what, const auto& from, const auto& to) {
        airlineModelConversions.push_back(
            fmt::format("{:80} {} {} {} => {}", livery.title, livery.atcid, what, from, to));
    };
    for (LiveryData& livery : scannedLiveries) {
        if (livery.atcid.empty()) continue;
        const std::optional<RegcodeRecord> record = gf_findDbaseRegcode(livery.atcid);
        if (!record) continue;
        if (livery.cargo != record->cargo) {
            conversion(livery, "cargo", livery.cargo, record->cargo);
            livery.cargo = record->cargo;
        }
        // An empty database value carries no information: it never replaces
        // the livery's own airline or type.
        const std::string& airline = record->opr.empty() ? record->airl : record->opr;
        if (!airline.empty() && livery.airl != airline) {
            conversion(livery, "airl", livery.airl, airline);
            livery.airl = airline;
        }
        if (!record->type.empty() && livery.type != record->type) {
            conversion(livery, "model", livery.type, record->type);
            livery.type = record->type;
        }
    }
}

const std::vector<std::string>& gf_airlineModelConversions() { return airlineModelConversions; }

namespace {

// One error report: its list, its file, its order and its log line.
struct ErrorReport {
    const ScanReportList* list;
    const fs::path* path;
    ReportOrder order;
    std::string_view logLine;  // count, plural suffix, path
};

void lf_logReportLine(std::string_view format, size_t count, const fs::path& path) {
    gf_logLine(fmt::format(fmt::runtime(format), count, gf_pluralSuffix(count), gf_pathToUtf8(path)));
}

}  // namespace

void lf_createReportFolder() {
    try {
        fs::create_directories(fixesReportPath.parent_path());
        gf_writeStringVectorToFile(fixesList.lines(), fixesReportPath);
    } catch (const std::exception& e) {
        gf_logLine(fmt::format("Error writing file {}: {}", gf_pathToUtf8(fixesReportPath), e.what()));
    }
}

void lf_summarizeLiveriesScan() {
    // The count of a log line without a plural suffix takes none ("{1}" unused).
    const ErrorReport errorReports[] = {
        {&invalidAirlineCodesList, &invalidAirlineCodesReportPath, ReportOrder::Sorted,
         "{0} invalid airline code{1}, see {2}"},
        {&invalidAircraftCodesList, &invalidAircraftCodesReportPath, ReportOrder::Sorted,
         "{0} invalid model code{1}, see {2}"},
        {&fixesList, &fixesReportPath, ReportOrder::Arrival, "{0} code fixes, see {2}"},
        {&invalidAircraftCfgFilesList, &invalidAircraftCfgFilesReportPath, ReportOrder::Sorted,
         "{0} invalid aircraft.cfg files, see {2}"},
        {&incompleteFltsimSectionsList, &incompleteFltsimSectionsReportPath, ReportOrder::SortedUnique,
         "{0} incomplete [fltsim.x] sections, see {2}"},
    };
    const bool anyError = std::any_of(std::begin(errorReports), std::end(errorReports),
                                      [](const ErrorReport& report) { return report.list->size() > 0; });
    gf_logLine(anyError ? "\nErrors:" : "\nNo errors");
    for (const ErrorReport& report : errorReports) {
        std::vector<std::string> lines = report.list->lines();
        if (lines.empty()) continue;
        const size_t count = lines.size();
        if (report.list == &fixesList) {
            lf_createReportFolder();
        } else {
            // One level: the output folder exists. A failure here ends the scan.
            if (!fs::is_directory(errorsFolder)) fs::create_directory(errorsFolder);
            lf_writeReport(std::move(lines), report.order, *report.path);
        }
        lf_logReportLine(report.logLine, count, *report.path);
    }
    gf_logLine("\nInformation:");
    if (std::vector<std::string> lines = noFltsimSectionList.lines(); !lines.empty()) {
        const size_t count = lines.size();
        lf_writeReport(std::move(lines), ReportOrder::Sorted, noFltsimSectionReportPath);
        lf_logReportLine("{0} empty aircraft.cfg files, see {2}", count, noFltsimSectionReportPath);
    }
    if (!airlineModelConversions.empty()) {
        gf_writeStringVectorToFile(airlineModelConversions, airlineModelConversionsReportPath);
        gf_log("{} liveries updated with real live data from dbase, see {}", airlineModelConversions.size(),
               gf_pathToUtf8(airlineModelConversionsReportPath));
    }
}

void lf_clearScanLists() {
    airlineModelConversions.clear();
    gf_clearScanTaskLists();
    dontUseTitles.clear();
}

bool lf_runLiveriesScan(const LiveryFoldersScan& scanFolders) {
    const bool automatic = LIG_AUTOMATIC.value.load();
    gf_setSimFamily("P3D");
    const std::string_view prioritized = LIG_PRIORITIZE.value.load() && !automatic ? "prioritized " : "";
    gf_setStatusLine(fmt::format("Scanning {} for liveries ...", prioritized), false);
    gf_log("\n++++++++++++++++++++++++ liveries scan {} starts ++++++++++++++++++++++++++++++++",
           automatic ? "automatic" : "manual");

    const LiveryFolderList folders = lf_buildLiveryFolderList();
    if (!automatic && folders.empty())
        throw UserErrorException(kUserErrorNoLfolder,
                                 "Set lfolder parameter(-s) to your liveries first, see Manual 5.1 "
                                 "(or check Liveries automatic)");
    switch (scanFolders(folders)) {
    case LiveriesScanOutcome::NoneFound:
        if (automatic)
            throw UserErrorException(kUserErrorNoLiveriesAutomatic,
                                     "Automatic scan has not found any liveries, switch off automatic and set lfolder "
                                     "parameter(-s), Manual 5.1");
        throw UserErrorException(kUserErrorNoLiveriesManual, "no liveries found");
    case LiveriesScanOutcome::Stopped:
        return false;
    case LiveriesScanOutcome::Found:
        break;
    }
    SCAN_LIVERIES.value.store(false);
    SCAN_LIVERIES.save();
    SCAN_LIVERIES.refresh();
    gf_invalidateArea(WindowArea::All);
    gf_logLine("\n++++++++++++++++++++++++ liveries scan ends ++++++++++++++++++++++++++++++++\n");
    return true;
}

void lf_removeScanReports() {
    try {
        for (const fs::path* report : {&noFltsimSectionReportPath, &inlineRegcodesReportPath,
                                       &invalidAirlineCodesReportPath, &invalidAircraftCodesReportPath,
                                       &fixesReportPath, &invalidAircraftCfgFilesReportPath,
                                       &incompleteFltsimSectionsReportPath, &errorsFolder})
            fs::remove(*report);
    } catch (const std::exception& e) {
        gf_logLine(fmt::format("problems with removing previous files: {}", e.what()));
    }
}

LiveryFolderList lf_buildLiveryFolderList() {
    LiveryFolderList folders;
    folders.reserve(kLiveryFolderReserve);
    if (LIG_AUTOMATIC.value.load()) {
        lf_readP3DAddOnsAircraft(folders);
        lf_readSimobjectsCfg(folders);
    } else {
        for (const StringParameter& setting : lfolder)
            if (std::string folder = setting.value(); !folder.empty()) folders.push_back(std::move(folder));
    }
    return folders;
}

uint64_t lf_scanFolderList(const LiveryFolderList& folders, const LiveryFolderScan& scanFolder) {
    int32_t folderIndex = 0;
    uint64_t total = 0;
    for (const std::string& entry : folders) {
        if (entry.empty()) continue;
        const fs::path folder = gf_pathFromUtf8(entry);
        std::error_code error;
        const fs::file_status status = fs::status(folder, error);
        if (status.type() == fs::file_type::not_found) {
            gf_logLine(entry + " does not exist, skipped!");
            continue;
        }
        if (error) throw fs::filesystem_error("status", folder, error);
        if (!fs::is_directory(status)) {
            gf_logLine(entry + " is not a folder name, skipped!");
            continue;
        }
        if (folderIndex < kHighestFolderIndex) ++folderIndex;
        if (gf_isStopping()) continue;
        const uint64_t count = scanFolder(folderIndex, folder);
        const std::string foundIn = "found in " + entry;
        if (count == 0) {
            gf_logLine("No liveries " + foundIn);
        } else {
            gf_logLine(fmt::format("{} liverie{} {}", count, gf_pluralSuffix(count), foundIn));
            total += count;
        }
    }
    return total;
}

bool gf_writeLinesToFile(const std::vector<std::string>& lines, const fs::path& path) {
    return gf_writeStringVectorToFile(lines, path);
}

void lf_writeReport(std::vector<std::string> lines, ReportOrder order, const fs::path& path) {
    if (order != ReportOrder::Arrival) std::sort(lines.begin(), lines.end());
    if (order == ReportOrder::SortedUnique) lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    gf_writeLinesToFile(lines, path);
}

}  // namespace vorn
