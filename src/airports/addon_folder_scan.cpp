#include "airports/addon_folder_scan.h"

#include <exception>
#include <system_error>

#include <fmt/format.h>

#include "airports/addon_airports_scan.h"
#include "airports/archive_links.h"
#include "airports/bgl_airports.h"
#include "airports/scan_messages.h"
#include "core/log.h"
#include "core/panel/status_line.h"
#include "core/paths.h"
#include "core/run_flags.h"
#include "core/scan_tasks.h"

namespace vorn {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kStaticsMark = "statics";
constexpr std::string_view kHeliportsMark = "_heliports";

}  // namespace

bool lf_isBglFileName(const fs::path& path) {
    const std::string extension = gf_pathToUtf8(path.extension());
    return extension == ".BGL" || extension == ".bgl";
}

bool lf_isSkippedBglPath(std::string_view pathText) {
    return pathText.find(kStaticsMark) != std::string_view::npos ||
           pathText.find(kHeliportsMark) != std::string_view::npos;
}

bool lf_closedSubFolder(const fs::directory_entry& entry) {
    std::error_code error;
    if (!entry.is_directory(error) || entry.is_symlink(error)) return false;
    const fs::directory_iterator listing(entry.path(), error);
    if (!error) return false;
    gf_addScanMessage(fmt::format("{} airports search skipped folder {}: {}", kMarkedPrefix,
                                  gf_pathToUtf8(entry.path()), error.message()));
    return true;
}

void lf_processBglForScan(const fs::path& file) { lf_processBGLfile(file, gf_linkOrGenerateAirport); }

void lf_scanFolderForAirports(const fs::path& folder, const BglTaskBody& body) {
    const std::string folderText = gf_pathToUtf8(folder);
    gf_addScanMessage("Scanning for addon airports in " + folderText);
    std::string entryText;  // the entry being handled, for the messages of results taken meanwhile
    // Declared before the walk's state: the tasks end before anything they use goes.
    ScanTasks<bool> tasks([](bool&&) {},
                          [&](bool inner, const std::exception& error) {
                              if (inner)
                                  gf_addScanMessage(fmt::format("{} airports search aborted, futs inner, \n{}\n{}\n{}",
                                                                kMarkedPrefix, error.what(), tasks.pendingCount(), entryText));
                              else
                                  gf_addScanMessage(fmt::format("{} airports search in {} aborted, futs outer error: {}",
                                                                kMarkedPrefix, folderText, error.what()));
                          });
    const auto iteratorProblem = [&](const std::error_code& error) {
        gf_addScanMessage(fmt::format("{} airports search in folder {} aborted because of iterator problem: {}",
                                      kMarkedPrefix, folderText, error.message()));
    };
    std::error_code error;
    fs::recursive_directory_iterator entries(folder, fs::directory_options::none, error);
    if (error) return iteratorProblem(error);
    for (const fs::recursive_directory_iterator end; entries != end;) {
        try {
            const fs::directory_entry& entry = *entries;
            entryText = gf_pathToUtf8(entry.path());
            if (gf_containsStockAirportsPath(entryText)) {
                entries.disable_recursion_pending();
            } else if (lf_closedSubFolder(entry)) {
                // The walk would end at it: it is reported and left out.
                entries.disable_recursion_pending();
            } else if (lf_isBglFileName(entry.path()) && !lf_isSkippedBglPath(entryText)) {
                std::error_code statusError;
                const fs::file_status status = entry.status(statusError);
                if (statusError && status.type() != fs::file_type::not_found)
                    throw fs::filesystem_error("status", entry.path(), statusError);
                if (fs::is_regular_file(status) && lf_readBGLfile(entry.path())) {
                    if (gf_isStopping()) break;
                    tasks.start([&body, file = entry.path()] {
                        body(file);
                        return true;
                    });
                }
            }
        } catch (const std::exception& e) {
            gf_addScanMessage(
                fmt::format("{} airports search in folder {} aborted, cause: {}", kMarkedPrefix, folderText, e.what()));
        }
        entries.increment(error);
        if (error) {
            iteratorProblem(error);
            break;
        }
    }
    // The results of a walk that ended early are taken too: their failures reach the report.
    tasks.takeAll();
}

void lf_scanAddonFolders(const std::vector<std::string>& folders, const BglTaskBody& body) {
    for (const std::string& text : folders) {
        if (text.empty()) continue;
        const fs::path folder = gf_pathFromUtf8(text);
        std::error_code error;
        const fs::file_status status = fs::status(folder, error);
        if (error && status.type() != fs::file_type::not_found) throw fs::filesystem_error("exists", folder, error);
        if (status.type() == fs::file_type::not_found)
            gf_setStatusLine(text + " does not exist, skipped!", true);
        else if (status.type() == fs::file_type::directory) {
            if (!gf_containsStockAirportsPath(text)) lf_scanFolderForAirports(folder, body);
        } else {
            gf_setStatusLine(text + " is not a folder name, skipped!", true);
        }
    }
}

}  // namespace vorn
