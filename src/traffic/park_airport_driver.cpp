#include "traffic/park_airport_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <optional>

#include <fmt/format.h>

#include "airports/airports_list.h"
#include "airports/park_airport_load.h"
#include "airports/park_airports.h"
#include "airports/park_file.h"
#include "airports/park_file_sources.h"
#include "airports/park_stands.h"
#include "airports/reserved_stand.h"
#include "airports/server_answers.h"
#include "core/log.h"
#include "core/panel/panel_requests.h"
#include "core/panel/panel_state.h"
#include "core/panel/status_line.h"
#include "core/panel/window_area.h"
#include "core/settings.h"
#include "core/time_text.h"
#include "simlink/sim_state.h"
#include "traffic/conflicts.h"
#include "traffic/live_aircraft.h"
#include "traffic/live_traffic.h"
#include "traffic/park_airport_state.h"
#include "traffic/static_calculation.h"
#include "traffic/static_stand_search.h"
#include "traffic/udp_readers.h"

namespace vorn {
namespace {

// Two user positions closer than this (degrees, each coordinate) are one.
constexpr double kSamePositionDeg = 1e-8;

// Worker thread only.
struct DriverState {
    bool readRequest = false;  // a park airport was just chosen: read its file next
    LatLon lastPosition;       // of the last distance update
    // The last check waited for the download server: it runs again once the
    // count of the server's answers has grown past answersSeen.
    bool waitingForServer = false;
    uint64_t answersSeen = 0;
    bool announcePending = false;  // the run's first check was among those that waited
};
DriverState driver;

double lf_distanceTo(const LatLon& user, double latitude, double longitude) {
    return gf_distanceNm(user, LatLon{latitude, longitude});
}

AirportRecord lf_record(const CurrentParkAirport& current) {
    return AirportRecord{current.code, current.iata, current.latitude, current.longitude, current.altitude};
}

void lf_startStaticParking(bool announce) {
    gf_setStaticParkingBusy();
    gf_collectCallsigns();
    if (announce) gf_setStatusLine("Calculating static parked aircraft ...", false);
}

void lf_unloadParkAirport() {
    lf_unloadParkFile();
    trafficReader.referenceElevation.store(std::nullopt);
    gf_setTrafficParkAirport(std::nullopt);
    staticParking.removals.clear();
}

// The park file of the chosen park airport is read and its static parking
// calculated; a file that fails unloads the airport.
void lf_loadParkAirport() {
    gf_clearStatusLine();
    driver.readRequest = false;
    std::optional<LatLon> standing;
    // Only a user aircraft on the ground stands on a stand: one flying in over
    // a stand must not replace the reserved stand the user saved.
    if (userDataValid.load() && userOnGround.load()) standing = LatLon{userAircraft.latitude, userAircraft.longitude};
    const uint64_t notKnownBefore = gf_serverAnswersNotKnownYet();
    const std::string error = lf_readParkedFile(standing);
    const auto current = gf_currentParkAirport();
    if (!error.empty() && current && gf_serverAnswersNotKnownYet() != notKnownBefore) {
        // The download server is being asked for the file: it is read at the next check.
        driver.readRequest = true;
    } else if (!error.empty() || !current) {
        gf_setStatusLine(error, true);
        lf_unloadParkAirport();
    } else {
        const double elevation = parkFileInfo.altitude;
        gf_setTrafficParkAirport(
            ParkAirportPlace{current->code, LatLon{current->latitude, current->longitude}, elevation, current->iata});
        trafficReader.referenceElevation.store(elevation);
        gf_calcStaticParking();
    }
    DESTINATION.enable(true);
}

void lf_parkAirportInSight(const LatLon& user) {
    if (userOnGround.load()) return;
    const auto current = gf_currentParkAirport();
    if (!current) return;
    const double height = userAircraft.altAboveGround;
    const double distance = lf_distanceTo(user, current->latitude, current->longitude);
    if (!gf_parkAirportInSight(distance, height)) {
        gf_logLine(fmt::format("\n{} {} is out of sight ({:.1F} nm), parked aircraft will be removed",
                               gf_simTimeOfDay(), gf_airportText(lf_record(*current)), distance));
        gf_removeParkedAircraft();
        return;
    }
    const auto first = gf_firstParkAirport();
    if (!first || first->code == current->code) return;
    const double firstDistance = lf_distanceTo(user, first->latitude, first->longitude);
    if (!gf_parkAirportInSight(firstDistance, height) || firstDistance > distance) return;
    gf_logLine(fmt::format("\n{} {} is in sight ({:.1F} nm), parked aircraft at {} will be removed first",
                           gf_simTimeOfDay(), first->code, firstDistance, gf_airportText(lf_record(*current))));
    gf_removeParkedAircraft();
}

void lf_userOnGround(const LatLon& user, bool announce) {
    if (userOnGround.load()) {
        const uint64_t notKnownBefore = gf_serverAnswersNotKnownYet();
        const auto closest = gf_closestAirport(user);
        const bool available = closest && gf_parkFileAvailable(closest->code);
        const bool refused = available && gf_parkFileRefused(closest->code);
        // The download server is being asked: decided at the next check.
        if (gf_serverAnswersNotKnownYet() != notKnownBefore) return;
        if (!closest) {
            gf_setStatusLine("User aircraft on the ground, no airport in sight", true);
        } else if (available) {
            // Its file failed to load and said why; not again until it changes.
            if (refused) return;
            gf_logLine(fmt::format("User aircraft on the ground at {}", closest->code));
            if (!lf_setParkAirport(closest->code)) return;
            driver.readRequest = true;
            lf_startStaticParking(announce);
        } else {
            gf_setStatusLine(fmt::format("User aircraft on the ground at {}, no airport file found", closest->code),
                             true);
        }
        return;
    }
    DESTINATION.enable(true);
    const auto first = gf_firstParkAirport();
    if (!first) return;
    const double distance = lf_distanceTo(user, first->latitude, first->longitude);
    const uint64_t notKnownBefore = gf_serverAnswersNotKnownYet();
    if (!gf_parkAirportInSight(distance, userAircraft.altAboveGround) || gf_parkFileRefused(first->code) ||
        gf_serverAnswersNotKnownYet() != notKnownBefore || !lf_setParkAirport(first->code))
        return;
    gf_setStatusLine(fmt::format("{} in sight at {:.1F} nm", first->code, distance), true);
    driver.readRequest = true;
    lf_startStaticParking(false);
}

// The distances of the park airports to the user: all of them after a move,
// and the list sorted, unless a destination keeps its order.
void lf_updateDistances(const LatLon& user) {
    const bool same = std::abs(user.lat - driver.lastPosition.lat) <= kSamePositionDeg &&
                      std::abs(user.lon - driver.lastPosition.lon) <= kSamePositionDeg;
    if (same) {
        gf_updateParkAirportDistances(user, false, false);
        return;
    }
    driver.lastPosition = user;
    if (DESTINATION.value().empty()) gf_updateParkAirportDistances(user, true, true);
}

// The calculation is done and its aircraft placed.
void lf_finishStaticParking() {
    const std::vector<StaticCandidate>* candidates = gf_staticCandidates();
    if (!gf_staticParkingBusy() || (candidates && !candidates->empty())) return;
    gf_clearStaticParkingBusy();
    gf_clearStatusLine();
    gf_countStaticParked(true);
    gf_countParkedLive(true);
    mainWindow.liveHours.store(static_cast<float>(parkedLiveAverageHours.load()));
    gf_invalidateArea(WindowArea::Statistics);
}

bool lf_holdsStand(LiveAcPhase phase) {
    switch (phase) {
        case LiveAcPhase::pushing_back:
        case LiveAcPhase::pushed_back:
        case LiveAcPhase::taxi:
        case LiveAcPhase::take_off:
        case LiveAcPhase::parking:
        case LiveAcPhase::parked: return true;
        case LiveAcPhase::flying:
        case LiveAcPhase::birth: return false;
    }
    return false;
}

void lf_checkParkAirports(bool announce) {
    try {
        lf_finishStaticParking();
        if (driver.readRequest) {
            lf_loadParkAirport();
            return;
        }
        const LatLon user{userAircraft.latitude, userAircraft.longitude};
        if (!gf_positionKnown(user.lat, user.lon)) return;
        lf_updateDistances(user);
        if (gf_parkAirportSet()) {
            lf_parkAirportInSight(user);
        } else {
            lf_userOnGround(user, announce);
        }
    } catch (const std::exception& e) {
        // A file-system failure of one check is logged; the next check tries again.
        gf_logMarked(fmt::format("{}: {}", "gf_handleParkAirports", e.what()));
    }
}

}  // namespace

bool gf_parkAirportInSight(double distanceNm, double heightAboveGroundFt) {
    return distanceNm <= AIRP_RANGE.value.load() && heightAboveGroundFt <= AIRP_HEIGHT.value.load();
}

void gf_handleParkAirports(bool announce) {
    // Read before anything is asked: an answer that comes during this check counts.
    const uint64_t answersBefore = gf_serverAnswersArrived();
    const uint64_t notKnownBefore = gf_serverAnswersNotKnownYet();
    announce = announce || driver.announcePending;
    lf_checkParkAirports(announce);
    driver.waitingForServer = gf_serverAnswersNotKnownYet() != notKnownBefore;
    driver.answersSeen = answersBefore;
    driver.announcePending = driver.waitingForServer && announce;
}

void gf_handleParkAirportAnswers() {
    if (driver.waitingForServer && gf_serverAnswersArrived() != driver.answersSeen) gf_handleParkAirports(false);
}

void gf_releaseParkedAircraft() {
    if (auto* candidates = gf_staticCandidates()) candidates->clear();
    gf_flushStaticAircraft();
    auto& live = liveTraffic.liveAircraft;
    for (LiveAc& ac : live) {
        if (!lf_holdsStand(ac.phase)) continue;
        ac.standLat = ac.standLon = ac.standHeading = 0.0;
        ac.standId = 0;
        ac.standCargo = false;
        if (ac.status == LiveAcStatus::active || ac.status == LiveAcStatus::adding2sim) removeAircraftFromSim(ac);
    }
    std::erase_if(live, [](const LiveAc& ac) { return ac.eraseWithdrawn || ac.eraseNow; });
}

void gf_removeParkedAircraft() {
    gf_releaseParkedAircraft();
    lf_unloadParkAirport();
    const int32_t choice = liveMaxChoice.load();
    if (MAX_LIVE_SEL.value.load() != choice) {
        MAX_LIVE_SEL.value.store(choice);
        MAX_LIVE_SEL.refresh();
        gf_enforceMaxLive();
    }
}

bool gf_checkReservedStand(bool checkStand, std::string& message) {
    if (!lf_readMyParkAirports()) return false;
    // The list is now in the file's order: the current airport's line may stand anywhere.
    const auto entry = gf_currentParkAirportEntry();
    const std::string old = gf_userReservedStand();
    if (checkStand && userDataValid.load() && !gf_staticParkingBusy() && entry &&
        mainWindow.userStandText.get().empty() && !entry->reservedStand.empty() && entry->reservedStand != old) {
        message = fmt::format("reserved stand changed from '{}' to '{}'", old, entry->reservedStand);
        if (ParkStand* stand = gf_standByName(old); stand && !old.empty()) stand->excluded = false;
        gf_setUserReservedStand(entry->reservedStand);
        mainWindow.reservedStandText.set(entry->reservedStand);
        gf_removeAircraftAtStand();
        if (ParkStand* stand = gf_standByName(entry->reservedStand)) stand->excluded = true;
        mainWindow.reservedStandFound.store(gf_standByName(entry->reservedStand) != nullptr);
        gf_invalidateArea(WindowArea::Statistics);
    }
    if (message.empty()) message = "park airports and stands are okay";
    return true;
}

void gf_resetParkAirportDriver() {
    driver = DriverState{};
    gf_forgetRefusedParkFiles();
}

}  // namespace vorn
