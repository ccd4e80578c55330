#include "aircraft/liveries_scan.h"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "app/window/layout.h"
#include "app/window/status_line.h"
#include "app/window/window_surface.h"
#include "core/log.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/run_flags.h"
#include "core/settings.h"
#include "core/text_file.h"
#include "core/user_error.h"
#include "core/xml_meta.h"

namespace vorn {

namespace fs = std::filesystem;

namespace {

constexpr int32_t kNoLfolderError = 48;
constexpr int32_t kNothingFoundAutomaticError = 43;
constexpr int32_t kNothingFoundManualError = 53;

}  // namespace

bool lf_runLiveriesScan(const LiveryFoldersScan& scanFolders) {
    const bool automatic = LIG_AUTOMATIC.value.load();
    gf_setSimFamily("P3D");
    const std::string_view prioritized = LIG_PRIORITIZE.value.load() && !automatic ? "prioritized " : "";
    gf_setStatusLine(fmt::format("Scanning {} for liveries ...", prioritized), false);
    gf_log("\n++++++++++++++++++++++++ liveries scan {} starts ++++++++++++++++++++++++++++++++",
           automatic ? "automatic" : "manual");

    const LiveryFolderList folders = lf_buildLiveryFolderList();
    if (!automatic && folders.empty())
        throw UserErrorException(kNoLfolderError, "Set lfolder parameter(-s) to your liveries first, see Manual 5.1 "
                                                  "(or check Liveries automatic)");
    switch (scanFolders(folders)) {
    case LiveriesScanOutcome::NoneFound:
        if (automatic)
            throw UserErrorException(kNothingFoundAutomaticError,
                                     "Automatic scan has not found any liveries, switch off automatic and set lfolder "
                                     "parameter(-s), Manual 5.1");
        throw UserErrorException(kNothingFoundManualError, "no liveries found");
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
