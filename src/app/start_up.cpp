#include "app/start_up.h"

#include <array>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "aircraft/aircraft_database.h"
#include "airports/addon_airports_scan.h"
#include "airports/airports_list.h"
#include "airports/park_file_sources.h"
#include "core/data_file_versions.h"
#include "core/log.h"
#include "core/panel/panel_state.h"
#include "core/panel/status_line.h"
#include "core/panel/window_area.h"
#include "core/paths.h"
#include "core/product.h"
#include "core/run_control/exit_reason.h"
#include "core/run_control/run_state.h"
#include "core/settings.h"
#include "core/settings_migration.h"
#include "core/time_text.h"
#include "core/user_error.h"
#include "core/user_errors.h"
#include "traffic/realtraffic_detection.h"

namespace vorn {

namespace fs = std::filesystem;

namespace {

// parking_percentage starts every run at this value (not stored).
constexpr int32_t kStartParkingPercentage = 30;
constexpr const char* kSceneryFolderName = "Scenery";

// The backups of the registration codes that older versions left behind.
const fs::path& lf_regcodesBackup(int generation) {
    static const std::array<fs::path, 2> backups{inputFolder / "AIG-regcodes0.xml",
                                                 inputFolder / "AIG-regcodes00.xml"};
    return backups[generation];
}

// Entries of a folder; 0 for a missing or unreadable one.
int lf_countEntries(const fs::path& folder) {
    std::error_code ec;
    int count = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) ++count;
    return count;
}

}  // namespace

std::string lf_formatWithProductName(std::string_view format) {
    return fmt::format(fmt::runtime(format), kProgramId, kProgramId);
}

void lf_checkProgramFolder() {
    // status throws for any failure but "not found".
    if (!fs::is_directory(fs::status(docsFolder)))
        throw UserErrorException(kUserErrorWrongFolder, lf_formatWithProductName("{} must be run from the {} folder!"));
}

void lf_prepareDataFolders() {
    const std::array<const fs::path*, 11> folders{
        &outputFolder,       &infoFolder,           &errorsFolder,          &airportsFolder,
        &learnedFolder,      &learnedStockFolder,   &learnedSimaddonFolder, &learnedThirdpartyFolder,
        &myOrbxFolder,       &myThirdpartyFolder,   &myRegcodesFolder};
    for (const fs::path* folder : folders)
        if (!fs::is_directory(fs::status(*folder))) fs::create_directories(*folder);
    for (int generation : {0, 1})
        if (fs::exists(lf_regcodesBackup(generation))) fs::remove(lf_regcodesBackup(generation));
}

void lf_enableControls() {
    for (BoolOption* box : {&LOG, &ALWAYS_ON_TOP, &NAV_LIGHTS_WHILE_PARKED, &GUID_CHANGES, &SCAN_LIVERIES,
                            &LIG_AUTOMATIC, &LIG_PRIORITIZE, &SCAN_AIRPORTS, &AFG_AUTOMATIC, &LIGHT_AIRCRAFT,
                            &HELICOPTERS, &HIGH_PERF_AIRCRAFT, &AUTO_RANGE, &COLLISION_USER_GND,
                            &COLLISION_USER_AIR, &COLLISION_LIVE_PARKED_GND, &STRAIGHT_PBS_ONLY, &PARK_FAKE, &WEEK,
                            &PARK_SOFT, &INITIAL_LOAD_ONLY})
        box->enable(true);
    BLOCK_CALLSIGN.enable(true);

    const bool autoRange = AUTO_RANGE.value.load();
    const std::array<std::pair<SelectOption*, bool>, 7> combos{{{&MATCHING_DEPTH, true},
                                                                {&MAX_PARK_SEL, true},
                                                                {&MAX_LIVE_SEL, true},
                                                                {&AIRP_RANGE, true},
                                                                {&AIRP_HEIGHT, true},
                                                                {&RANGE, !autoRange},
                                                                {&AR_ABOVE_HEIGHT, autoRange}}};
    for (const auto& [combo, enabled] : combos) {
        combo->enable(enabled);
        combo->fillComboBox();
    }
    unblockButton.enable(!BLOCK_CALLSIGN.value().empty());

    LEARN_SOFT.enable(false);
    DESTINATION.enable(false);
    rereadButton.enable(false);
    flushStaticButton.enable(false);

    parking_percentage.enable(false);
    parking_percentage.value.store(kStartParkingPercentage);
    parking_percentage.refresh();

    MAX_FIT_FL.enable(false);
    MAX_FIT_FL.setFloatValue(static_cast<float>(MAX_FIT.value.load()) * 0.5f + 0.5f);
    MAX_FIT_FL.refresh();
}

void lf_startUp(const SimInstallation& installation) {
    gf_loadParameters();
    gf_invalidateArea(WindowArea::Panel);
    lf_prepareDataFolders();
    liveMaxChoice.store(MAX_LIVE_SEL.value.load());
    if (!restartPending.load()) {
        gf_logLine("Checking the versions of the data files");
        gf_checkDataFileVersions();
    }
    lf_enableControls();

    PROGRAM_INSTALL_PATH.assign(gf_pathToUtf8(fs::current_path()));
    PROGRAM_INSTALL_PATH.save();
    timeSlot.store(gf_weekdayAndHalfHour());
    // Every run asks the download server afresh which park files it has.
    gf_forgetServerAnswers();

    if (!dbaseLoaded.load()) {
        gf_logLine("Reading the aircraft database");
        gf_readDbase();
        dbaseLoaded.store(true);
    }
    gf_readAirports(airportsListFile);

    ALL_INSTALL_PATH.assign(SIM_INSTALL_PATH.value());
    ALL_INSTALL_PATH.enable(true);
    ALL_INSTALL_PATH.refresh();
    if (ALL_INSTALL_PATH.value().empty()) lf_detectSimulator(installation);
    gf_invalidateArea(WindowArea::Options);

    const bool detected = gf_isRealTrafficInstalled(gf_getAppDataPath());
    realTrafficDetected.store(detected);
    gf_setStatusLine(fmt::format("RealTraffic {}detected at this PC", detected ? "" : "not "), true);

    manualRange.store(RANGE.value.load());
}

void lf_startUp() { lf_startUp(gf_installedSimulators()); }

void lf_checkStockAirportsPath() {
    const fs::path stock = gf_pathFromUtf8(SIM_INSTALL_PATH.value()) / kSceneryFolderName;
    gf_setStockAirportsPath(stock);
    std::error_code ec;
    if (!fs::exists(stock, ec))
        gf_setStatusLine(fmt::format("Stock airports path does not exist: {}", gf_pathToUtf8(stock)), true);
}

void lf_checkScannedLiveries() {
    if (fs::exists(liveriesScannedPath) || SCAN_LIVERIES.value.load()) return;
    gf_setStatusLine(fmt::format("File {} is gone, rescan liveries", gf_pathToUtf8(liveriesScannedPath)), true);
    SCAN_LIVERIES.value.store(true);
    SCAN_LIVERIES.save();
    SCAN_LIVERIES.refresh();
    gf_invalidateArea(WindowArea::Options);
}

void lf_countHandmadeParkFiles() {
    mainWindow.thirdpartyCount.store(lf_countEntries(myThirdpartyFolder));
    mainWindow.simaddonCount.store(lf_countEntries(myOrbxFolder));
    gf_invalidateArea(WindowArea::Panel);
}

}  // namespace vorn
