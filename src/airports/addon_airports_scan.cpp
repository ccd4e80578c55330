#include "airports/addon_airports_scan.h"

#include <mutex>
#include <system_error>

#include <fmt/format.h>

#include "airports/addon_folder_scan.h"
#include "airports/archive_links.h"
#include "airports/learning_copies.h"
#include "airports/scan_messages.h"
#include "airports/scan_written.h"
#include "airports/scenery_lists.h"
#include "core/folder_clear.h"
#include "core/log.h"
#include "core/panel/panel_state.h"
#include "core/panel/status_line.h"
#include "core/panel/window_area.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/text_file.h"
#include "core/user_error.h"
#include "core/user_errors.h"
#include "core/xml_meta.h"

namespace vorn {

namespace fs = std::filesystem;

namespace {

constexpr size_t kFolderListReserve = 10;

std::mutex stockPathMutex;
std::filesystem::path stockAirportsPath;

// "ZADO" exists and is empty.
void lf_prepareZado() {
    std::error_code error;
    const fs::file_status status = fs::status(zadoFolder, error);
    if (error && status.type() != fs::file_type::not_found) throw fs::filesystem_error("exists", zadoFolder, error);
    if (status.type() == fs::file_type::not_found) {
        if (!fs::create_directory(zadoFolder, error) && error)
            throw fs::filesystem_error("create_directory", zadoFolder, error);
    } else {
        gf_clearFolder(zadoFolder);
    }
}

std::vector<std::string> lf_collectFolders() {
    std::vector<std::string> folders;
    folders.reserve(kFolderListReserve);
    if (AFG_AUTOMATIC.value.load()) {
        lf_readSceneryCfg(folders);
        lf_readSceneryAddOnsXml(folders);
        return folders;
    }
    folders = lf_readAfolders();
    if (folders.empty())
        throw UserErrorException(kUserErrorNoAfolder,
                                 "Set afolder parameter(-s) to your add-on airports first, see Manual 6.1");
    return folders;
}

}  // namespace

void gf_scanAddonAirports() {
    gf_setStatusLine("Scanning for addon airports ...", false);
    const std::string mode = AFG_AUTOMATIC.value.load() ? "automatic " : "manual ";
    gf_logLine(fmt::format("\n++++++++++++++++++++++++ airports scan {} starts +++++++++++++++++++++++++++++", mode));
    lf_prepareZado();
    const std::vector<std::string> folders = lf_collectFolders();
    gf_emptyLinkFolders();
    bool found = false;
    try {
        found = lf_writeScanResults(folders);
    } catch (...) {
        // What was written so far stays the scan's own for the next scan.
        gf_saveScanWrittenList();
        throw;
    }
    if (gf_scanRecordFailed())
        gf_setStatusLine(fmt::format("Error: the record of the files the scan wrote ({}) could not be written, see "
                                     "the log",
                                     gf_pathToUtf8(scanWrittenPath)),
                         true);
    else if (!found)
        gf_setStatusLine("Warning: Scan has not found any add-on airports", true);
    SCAN_AIRPORTS.value.store(false);
    SCAN_AIRPORTS.save();
    SCAN_AIRPORTS.refresh();
    gf_invalidateArea(WindowArea::Panel);
    std::error_code zadoError;
    if (lf_countFolderEntries(zadoFolder) == 0 && fs::exists(zadoFolder, zadoError)) gf_removeTreeNoFollow(zadoFolder);
    gf_invalidateArea(WindowArea::Panel);
    gf_logLine("-------------------------- airports scan ends    ----------------------------\n");
}

std::vector<std::string> lf_readAfolders() {
    std::vector<std::string> folders;
    for (const StringParameter& setting : afolder) {
        std::string value = setting.value();
        if (value.empty()) continue;
        if (gf_containsStockAirportsPath(value))
            throw UserErrorException(kUserErrorStockAfolder,
                                     fmt::format("parameter {} points to stock airports instead of add-on airports!",
                                                 setting.name));
        folders.push_back(std::move(value));
    }
    return folders;
}

void lf_scanAndReport(const std::vector<std::string>& folders) {
    std::error_code error;
    if (!fs::remove(airportsScanLogPath, error) && error)
        gf_logLine("problems with removing previous files (maybe still open?)");
    mainWindow.addonAirportCount.store(0);
    gf_setSimFamily("P3D");
    lf_scanAddonFolders(folders);
    const std::vector<std::string> messages = gf_takeScanMessages();
    if (!gf_writeStringVectorToFile(messages, airportsScanLogPath))
        gf_logMarked(fmt::format("Could not write {}", gf_pathToUtf8(airportsScanLogPath)));
    else
        gf_logLine(gf_pathToUtf8(airportsScanLogPath) + " written");
    gf_clearStatusLine();
}

bool lf_writeScanResults(const std::vector<std::string>& folders) {
    lf_scanAndReport(folders);
    const std::vector<std::string> thirdparty = lf_listXmlStems(myThirdpartyFolder);
    const std::vector<std::string> orbx = lf_listXmlStems(myOrbxFolder);
    mainWindow.simaddonComplete.store(orbx.empty());
    gf_invalidateArea(WindowArea::Panel);
    // One scan: once the server failed, neither folder asks it again.
    OfflineLearningCheck check;
    lf_copyOrbxForLearning(orbx, check);
    lf_copyThirdpartyForLearning(thirdparty, check);
    gf_saveScanWrittenList();
    const bool changed = airportFilesChanged.load();
    if (changed && !gf_scanRecordFailed()) gf_logLine("Airports scan successful");
    return changed;
}

void gf_setStockAirportsPath(const std::filesystem::path& path) {
    std::lock_guard lock(stockPathMutex);
    stockAirportsPath = path;
}

std::filesystem::path gf_stockAirportsPath() {
    std::lock_guard lock(stockPathMutex);
    return stockAirportsPath;
}

bool gf_containsStockAirportsPath(std::string_view path) {
    const std::string stock = gf_pathToUtf8(gf_stockAirportsPath());
    return !stock.empty() && path.find(stock) != std::string_view::npos;
}

}  // namespace vorn
