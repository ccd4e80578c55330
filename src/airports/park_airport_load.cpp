#include "airports/park_airport_load.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "airports/learned_park_save.h"
#include "airports/nearest_stand.h"
#include "airports/park_airports.h"
#include "airports/park_airports_state.h"
#include "airports/park_file.h"
#include "airports/park_file_read.h"
#include "airports/park_file_sources.h"
#include "airports/reserved_stand.h"
#include "core/log.h"
#include "core/panel/panel_requests.h"
#include "core/panel/panel_state.h"
#include "core/panel/window_area.h"
#include "core/paths.h"
#include "core/settings.h"

namespace vorn {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFunction = "lf_readParkedFile";
constexpr size_t kMinUnknownPathLength = 7;
constexpr std::string_view kLocalPrefix = "airports";
// How the download's failure begins: a failed download is no fault of the file.
constexpr std::string_view kDownloadFailed = "failed to download";

AirportStandService gStands;

// A park file as it was when its load failed. A local file counts as the
// same while its size and time of writing stay; a server's file while its
// name stays (the server's files are kept for the run).
struct ParkFileStamp {
    std::string name;
    std::uintmax_t size = 0;
    fs::file_time_type written{};
    bool operator==(const ParkFileStamp&) const = default;
};
// Airport code -> its park file that failed (worker thread).
std::map<std::string, ParkFileStamp, std::less<>> gRefused;

ParkFileStamp lf_stampNow(const std::string& name) {
    ParkFileStamp stamp{name};
    if (name.rfind(kLocalPrefix, 0) == 0) {
        const fs::path path = gf_pathFromUtf8(name);
        std::error_code ec;
        stamp.size = fs::file_size(path, ec);
        if (ec) stamp.size = static_cast<std::uintmax_t>(-1);
        stamp.written = fs::last_write_time(path, ec);
    }
    return stamp;
}

// The park file of the airport, read into stands; the error text of any
// failure. A file that fails is refused until it changes.
std::string lf_readStands(const std::string& code, std::vector<ParkStand>& stands) {
    std::optional<ParkFileStamp> stamp;
    std::string error;
    try {
        const std::string name = gf_findParkFile(code);
        if (name.empty()) return fmt::format("{} {} not found", kFunction, code);
        if (name.size() >= kMinUnknownPathLength && name.find("unknown") != std::string::npos)
            return fmt::format("{} {} has publisher:{}, {}", kFunction, code, "unknown", name);
        stamp = lf_stampNow(name);
        parkFileInfo = ParkFileInfo{};
        parkQuality = QualityFactors{};
        error = gf_readApf(code, name, parkFileInfo, parkQuality, stands);
    } catch (const std::exception& e) {
        // A bad file of one airport is that airport's error, never the run's end.
        error = fmt::format("{} {}: {}", kFunction, code, e.what());
    }
    if (!error.empty() && stamp && error.rfind(kDownloadFailed, 0) != 0) {
        gf_logMarked(fmt::format("{} {}: '{}' is not read again until it changes", kFunction, code, stamp->name));
        gRefused.insert_or_assign(code, std::move(*stamp));
    }
    return error;
}

// Soft learning stops at an airport whose real options are good enough.
void lf_decideSoftLearning(size_t standCount) {
    const bool good = parkQuality.real >= kGoodQualityFactor && standCount >= kGoodStandCount;
    gStands.setSoftLearningAllowed(!good);
    if (!good) {
        LEARN_SOFT.enable(true);
        return;
    }
    if (LEARN_SOFT.value.load()) {
        LEARN_SOFT.value.store(false);
        LEARN_SOFT.refresh();
        LEARN_SOFT.enable(false);
        learnSoftSuspended = true;
    }
}

// The park airport goes first in the list, and the user's stand becomes its
// reserved stand. An airport listed further down is moved, not listed twice.
void lf_reserveUserStand(const CurrentParkAirport& current, const LatLon& user) {
    const std::string stand = gf_nearestStand(user.lat, user.lon);
    std::lock_guard lock(parkAirportsMutex);
    auto& list = parkAirportsState.list;
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const ParkAirport& p) { return p.code == current.code; });
    if (it != list.end()) {
        list.splice(list.begin(), list, it);
        if (stand.empty() || stand == list.front().reservedStand) return;
        list.front().reservedStand = stand;
    } else {
        list.push_front(ParkAirport{current.code, stand, current.latitude, current.longitude, 0.0});
    }
    lf_saveMyParkAirportLocked();
}

// The reserved stand in force: the first entry's, when it is the current park
// airport and a stand of that name exists.
void lf_applyReservedStand(const std::vector<ParkStand>& stands) {
    std::string reserved;
    if (const auto first = gf_firstParkAirportIfCurrent(); first && !first->reservedStand.empty()) {
        const bool exists = std::any_of(stands.begin(), stands.end(),
                                        [&](const ParkStand& s) { return s.name == first->reservedStand; });
        if (exists) reserved = first->reservedStand;
    }
    mainWindow.reservedStandFound.store(!reserved.empty());
    mainWindow.reservedStandText.set(reserved);
    gf_setUserReservedStand(std::move(reserved));
    gf_invalidateArea(WindowArea::Statistics);
}

}  // namespace

AirportStandService& gf_parkAirportStands() { return gStands; }

bool gf_parkFileRefused(std::string_view code) {
    const auto refused = gRefused.find(code);
    if (refused == gRefused.end()) return false;
    try {
        if (lf_stampNow(gf_findParkFile(code)) == refused->second) return true;
    } catch (const std::exception&) {
        // The load tries again and reports what fails.
    }
    gRefused.erase(refused);
    return false;
}

void gf_forgetRefusedParkFiles() { gRefused.clear(); }

std::string lf_readParkedFile(const std::optional<LatLon>& userStanding) {
    gStands.clearStands();
    gf_setStandService(nullptr);
    const auto current = gf_currentParkAirport();
    std::string error;
    if (!current) {
        error = fmt::format("{}: no park airport set", kFunction);
    } else {
        std::vector<ParkStand> stands;
        error = lf_readStands(current->code, stands);
        if (error.empty()) {
            lf_decideSoftLearning(stands.size());
            stands.shrink_to_fit();
            gStands.setAirportCode(current->code);
            gStands.setStands(std::move(stands));
            gf_setStandService(&gStands);
            if (userStanding) lf_reserveUserStand(*current, *userStanding);
            lf_applyReservedStand(*gStands.stands());
            mainWindow.parkAirportText1.set(parkFileInfo.airportName);
        }
    }
    mainWindow.parkFilePresent.store(error.empty());
    mainWindow.parkAirportText2.set(error.empty() ? parkFileInfo.publisher : std::string());
    gf_invalidateArea(WindowArea::Statistics);
    standLearnedUpdates.store(0);
    return error;
}

void lf_unloadParkFile() {
    const auto current = gf_currentParkAirport();
    if (parkAirportLoaded.load() && current && gStands.stands() &&
        (learnSoftSuspended || parkParamsChanged.load() || standLearnedUpdates.load() >= 1)) {
        try {
            gf_saveApf(current->code, *gStands.stands());
        } catch (const std::exception& e) {
            gf_logMarked(fmt::format("{}: {}", "lf_unloadParkAirport", e.what()));
        }
        standLearnedUpdates.store(0);
    }
    parkFileHandmade = false;
    parkAirportLoaded.exchange(false);
    rtTrafficWeek = 0;
    flushStaticButton.enable(false);
    parking_percentage.enable(false);

    gf_clearCurrentParkAirport();
    if (mainWindow.updatesCount.exchange(0) != 0) gf_invalidateArea(WindowArea::Statistics);
    gStands.clearStands();
    gf_setStandService(nullptr);

    mainWindow.parkFilePresent.store(false);
    mainWindow.parkAirportText1.set({});
    mainWindow.parkAirportText2.set({});
    mainWindow.hoursFlag.store(false);
    mainWindow.standsCount.store(0);
    gf_invalidateArea(WindowArea::All);
}

}  // namespace vorn
