#include "aircraft/livery_folder_walk.h"

#include <exception>
#include <iterator>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "aircraft/fltsim_section.h"
#include "aircraft/ivao_sections.h"
#include "aircraft/scanned_liveries.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/run_flags.h"
#include "core/scan_tasks.h"
#include "core/task_limit.h"

namespace vorn {

namespace fs = std::filesystem;

namespace {

// Path texts this long or longer are not descended into.
constexpr size_t kLongPathBytes = 250;
constexpr std::string_view kAirportMark = "airport";
constexpr std::string_view kIvaoCslMark = "ivao_x-csl";
constexpr std::string_view kIvaoMtlMark = "IVAO_MTL";

std::string lf_asciiUpper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool lf_contains(std::string_view text, std::string_view needle) { return text.find(needle) != std::string_view::npos; }

}  // namespace

bool lf_isClosedToWalk(std::string_view pathText) {
    return lf_contains(pathText, kAirportMark) || pathText.size() >= kLongPathBytes;
}

bool lf_isCfgFileName(const fs::path& path) {
    if (lf_asciiUpper(gf_pathToUtf8(path.extension())) != ".CFG") return false;
    const std::string stem = lf_asciiUpper(gf_pathToUtf8(path.stem()));
    return stem == "AIRCRAFT" || stem == "SIM";
}

CfgParser lf_cfgParserFor(std::string_view pathText) {
    return lf_contains(pathText, kIvaoCslMark) || lf_contains(pathText, kIvaoMtlMark) ? CfgParser::Ivao
                                                                                       : CfgParser::Ordinary;
}

void lf_walkLiveryFolder(const fs::path& folder, const std::function<void(CfgParser, const fs::path&)>& startTask) {
    const auto iteratorProblem = [&folder](const std::error_code& error) {
        gf_logMarked(fmt::format("liveries search in folder {} aborted because of iterator problem: {}",
                                 gf_pathToUtf8(folder), error.message()));
    };
    std::error_code error;
    fs::recursive_directory_iterator entries(folder, fs::directory_options::none, error);
    if (error) return iteratorProblem(error);
    for (fs::recursive_directory_iterator end; entries != end;) {
        std::string pathText;
        try {
            const fs::directory_entry& entry = *entries;
            pathText = gf_pathToUtf8(entry.path());
            if (lf_isClosedToWalk(pathText)) entries.disable_recursion_pending();
            // The name first: only a file that may be taken costs a status query.
            if (lf_isCfgFileName(entry.path())) {
                std::error_code statusError;
                const fs::file_status status = entry.status(statusError);
                if (statusError && status.type() != fs::file_type::not_found)
                    throw fs::filesystem_error("status", entry.path(), statusError);
                if (fs::is_regular_file(status)) {
                    if (gf_isStopping()) return;
                    startTask(lf_cfgParserFor(pathText), entry.path());
                }
            }
        } catch (const std::exception& e) {
            gf_logMarked(fmt::format("liveries search in {} aborted, cause: {}", pathText, e.what()));
        }
        entries.increment(error);
        if (error) return iteratorProblem(error);
    }
}

std::vector<LiveryData> lf_runCfgTask(CfgParser parser, int32_t folderIndex, const fs::path& file) {
    // Each parser gives the task's slot back itself, however it ends.
    return parser == CfgParser::Ivao ? lf_searchIvaoLiveriesinFile(folderIndex, file)
                                     : lf_searchLiveriesinFile(folderIndex, file);
}

void lf_scanFolderForCfgFiles(int32_t folderIndex, const fs::path& folder) {
    ScanTasks<std::vector<LiveryData>> tasks(
        [](std::vector<LiveryData>&& records) {
            // Appended, not merged: titles are unique within a scan, so the
            // scan's final sort gives the same order, without a pass over the
            // whole list for every file.
            scannedLiveries.insert(scannedLiveries.end(), std::make_move_iterator(records.begin()),
                                   std::make_move_iterator(records.end()));
        },
        [](bool inner, const std::exception& error) {
            gf_logMarked(fmt::format("liveries search aborted, futs {}, {}", inner ? "inner" : "outer", error.what()));
        });
    lf_walkLiveryFolder(folder, [&tasks, folderIndex](CfgParser parser, const fs::path& file) {
        tasks.start([parser, folderIndex, file] { return lf_runCfgTask(parser, folderIndex, file); });
    });
    tasks.takeAll();
}

}  // namespace vorn
