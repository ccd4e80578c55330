#include "aircraft/liveries_scan.h"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "core/log.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/run_flags.h"
#include "core/settings.h"
#include "core/text_file.h"

namespace vorn {

namespace fs = std::filesystem;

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
