/*
 * Holds the flight-plan folder path under a mutex, creates the data folder and the folder in it
 * when they are missing, and removes the folder with its contents, logging any filesystem error
 * instead of throwing.
 */
#include "simlink/flight_plan_folder.h"

#include <mutex>
#include <system_error>

#include <fmt/format.h>

#include "core/log.h"
#include "core/paths.h"

namespace vorn {

namespace fs = std::filesystem;

namespace {
constexpr const char* kFlightPlanFolderName = "orig_dest";
std::mutex folderMutex;
fs::path flightPlanFolder;
}  // namespace

fs::path gf_flightPlanFolder() {
    std::lock_guard lock(folderMutex);
    return flightPlanFolder;
}

void gf_createFlightPlanFolder() {
    // The path is stored before the folders are made, so it is set even when a creation below
    // throws.
    const fs::path folder = dataFolder / kFlightPlanFolderName;
    {
        std::lock_guard lock(folderMutex);
        flightPlanFolder = folder;
    }
    if (!fs::exists(dataFolder)) fs::create_directories(dataFolder);
    if (!fs::exists(folder)) fs::create_directory(folder);
}

void gf_removeFlightPlanFolder() {
    const fs::path folder = dataFolder / kFlightPlanFolderName;
    std::error_code ec;
    if (!fs::exists(folder, ec)) {
        if (ec) gf_logLine(fmt::format("gf_removeFlightPlanFolder: {}", ec.message()));
        return;
    }
    fs::remove_all(folder, ec);
    if (ec) gf_logLine(fmt::format("gf_removeFlightPlanFolder: {}", ec.message()));
}

}  // namespace vorn
