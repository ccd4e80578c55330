/*
 * Keeps the park-airport list and the current park airport, both in parkAirportsState under
 * parkAirportsMutex. The list is read from the my-park-airports text and then extended with the
 * airports whose files sit in my_thirdparty. Later calls re-sort it by distance or move one
 * airport to its front. The current airport is taken from the airport database and is cleared
 * together with the panel's texts. A separate atomic flag marks static parking as busy, and the
 * parking controls are disabled while it is set.
 */
#include "airports/park_airports.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <unordered_set>

#include <fmt/format.h>

#include "airports/airports_list.h"
#include "airports/park_airports_state.h"
#include "airports/park_stands.h"
#include "core/log.h"
#include "core/number_text.h"
#include "core/panel/panel_requests.h"
#include "core/panel/panel_state.h"
#include "core/panel/status_line.h"
#include "core/panel/window_area.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/text_split.h"

namespace vorn {

namespace fs = std::filesystem;

// Every function here that reads or changes parkAirportsState holds this lock, and the Locked
// helpers expect it to be held already.
std::mutex parkAirportsMutex;
ParkAirportsState parkAirportsState;

namespace {

// Minutes until the next renewal once a calculation is done.
constexpr int kRenewalMinutesAfterCalculation = 19;

// The flag is atomic so that gf_staticParkingBusy can read it without the mutex.
std::atomic<bool> staticParkingBusyFlag{false};

bool lf_listed(const std::list<ParkAirport>& list, std::string_view code) {
    return std::any_of(list.begin(), list.end(), [&](const ParkAirport& p) { return p.code == code; });
}

// Adds the airports of the park files in my_thirdparty (not its subfolders).
void lf_scanMyThirdparty(std::list<ParkAirport>& list) {
    // This iterator has no error code, so a missing folder throws; the exception is caught in
    // lf_readMyParkAirports.
    size_t added = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(myThirdpartyFolder)) {
        if (!entry.is_regular_file()) continue;
        const std::string stem = gf_pathToUtf8(entry.path().stem());
        // An airport already read from the text is not added twice; the file name without its
        // extension is taken as the airport code.
        if (lf_listed(list, stem)) continue;
        // Stems that are not known airports are skipped without a log line.
        if (const auto airport = gf_findAirport(stem)) {
            list.push_back(ParkAirport{stem, {}, airport->latitude, airport->longitude, 0.0});
            ++added;
        }
    }
    if (added > 0)
        gf_logLine(fmt::format("{} park airport{} added from my_thirdparty folder(-s)", added, gf_pluralSuffix(added)));
}

bool lf_readListLocked(std::list<ParkAirport>& list) {
    // The list is rebuilt from scratch on each read.
    list.clear();
    bool result = true;
    const MyParkAirportsText text = lf_myParkAirportLines();
    // A missing text is only logged and still returns true; an unreadable one also sets the status
    // line and returns false.
    if (text.state == MyParkAirportsText::State::Absent) {
        gf_logLine(fmt::format("{} not found", gf_pathToUtf8(myParkAirportsPath)));
    } else if (text.state == MyParkAirportsText::State::Unreadable) {
        gf_logMarked(text.failure);
        gf_setStatusLine(text.failure, false);
        result = false;
    } else {
        std::unordered_set<std::string> seen;
        for (const std::string& line : text.lines) {
            // A line of white space has no parts either.
            if (gf_trim(line).empty()) continue;
            const std::vector<std::string> parts = gf_splitTrim(line, ',');
            // An accepted line holds a code and an optional reserved stand: "ABCD, B12" gives code
            // ABCD and stand B12, while a third part rejects the line.
            if (parts.size() >= 3) {
                gf_logMarked(fmt::format("{}:{} wrong syntax, skipped", kMyParkAirportsName, line));
            } else if (seen.contains(parts[0])) {
                gf_logMarked(fmt::format("{}:{} double, skipped", kMyParkAirportsName, line));
            } else if (const auto airport = gf_findAirport(parts[0])) {
                list.push_back(ParkAirport{parts[0], parts.size() > 1 ? parts[1] : std::string(), airport->latitude,
                                           airport->longitude, 0.0});
                seen.insert(parts[0]);
            } else {
                // An unknown airport makes the result false, but reading goes on with the next
                // line.
                gf_setStatusLine(fmt::format("airport {} is unknown", parts[0]), true);
                result = false;
            }
        }
    }
    // The count is logged before the my_thirdparty scan, so it covers only the airports read from
    // the text.
    if (!list.empty()) {
        gf_logLine(fmt::format("{} park airport{} read from '{}'", list.size(), gf_pluralSuffix(list.size()),
                               gf_pathToUtf8(myParkAirportsPath)));
        if (list.size() > kManyParkAirports)
            gf_setStatusLine(fmt::format("Warning: There are a lot of airports ({}), that will cost Corvane much cpu "
                                         "time and may cause stutters",
                                         list.size()),
                             true);
    }
    // The folder scan runs even when the text was absent or unreadable.
    lf_scanMyThirdparty(list);
    return result;
}

}  // namespace

bool lf_readMyParkAirports() {
    std::lock_guard lock(parkAirportsMutex);
    // An exception from the scan or the parsing ends the read here and may leave the list partly
    // filled.
    try {
        return lf_readListLocked(parkAirportsState.list);
    } catch (const std::exception& e) {
        gf_logMarked(fmt::format("{}: {}", "lf_readMyParkAirports", e.what()));
        return false;
    }
}

void gf_clearParkAirports() {
    std::lock_guard lock(parkAirportsMutex);
    parkAirportsState.list.clear();
}

std::vector<ParkAirport> gf_parkAirports() {
    std::lock_guard lock(parkAirportsMutex);
    // A copy is made under the lock, so callers can walk it without the lock.
    return {parkAirportsState.list.begin(), parkAirportsState.list.end()};
}

std::optional<ParkAirport> gf_firstParkAirport() {
    std::lock_guard lock(parkAirportsMutex);
    if (parkAirportsState.list.empty()) return std::nullopt;
    return parkAirportsState.list.front();
}

std::optional<ParkAirport> gf_updateParkAirportDistances(const LatLon& user, bool all, bool sort) {
    std::lock_guard lock(parkAirportsMutex);
    auto& list = parkAirportsState.list;
    if (list.empty()) return std::nullopt;
    // With all set, every distance is recomputed; otherwise only the first entry's is.
    if (all) {
        for (ParkAirport& p : list) p.distance = gf_distanceNm(user, LatLon{p.latitude, p.longitude});
        // std::list::sort is a stable merge sort.
        if (sort) list.sort([](const ParkAirport& a, const ParkAirport& b) { return a.distance < b.distance; });
    } else {
        ParkAirport& first = list.front();
        first.distance = gf_distanceNm(user, LatLon{first.latitude, first.longitude});
    }
    // A copy of the front is returned, with its distance already updated.
    return list.front();
}

void gf_putParkAirportFirst(std::string_view code, const LatLon& position) {
    std::lock_guard lock(parkAirportsMutex);
    auto& list = parkAirportsState.list;
    const auto it = std::find_if(list.begin(), list.end(), [&](const ParkAirport& p) { return p.code == code; });
    if (it != list.end()) {
        // An airport already in the list is only moved to the front, and the file is not saved; a
        // new airport is added at the front and then saved.
        list.splice(list.begin(), list, it);
        return;
    }
    // The new entry has no reserved stand and a distance of 0 until the next update.
    list.push_front(ParkAirport{std::string(code), {}, position.lat, position.lon, 0.0});
    lf_saveMyParkAirportLocked();
}

bool lf_setParkAirport(std::string_view code) {
    const auto airport = gf_findAirport(code);
    // An unknown code leaves the current airport unchanged.
    if (!airport) return false;
    {
        std::lock_guard lock(parkAirportsMutex);
        // The state is set under the lock, and the panel is updated after the lock is released.
        parkAirportsState.current =
            CurrentParkAirport{airport->code, airport->iata, airport->latitude, airport->longitude, airport->altitude};
    }
    mainWindow.parkAirportCode.set(airport->code);
    gf_invalidateArea(WindowArea::Statistics);
    gf_logLine(fmt::format("\nThe park airport is {}", gf_airportText(*airport)));
    return true;
}

void gf_clearCurrentParkAirport() {
    {
        std::lock_guard lock(parkAirportsMutex);
        parkAirportsState.current = CurrentParkAirport{};
        parkAirportsState.reservedStandText.clear();
    }
    mainWindow.parkAirportCode.set({});
    mainWindow.reservedStandText.set({});
    mainWindow.reservedStandFound.store(false);
}

std::optional<CurrentParkAirport> gf_currentParkAirport() {
    std::lock_guard lock(parkAirportsMutex);
    // An empty code means that no airport is current.
    if (parkAirportsState.current.code.empty()) return std::nullopt;
    return parkAirportsState.current;
}

bool gf_parkAirportSet() {
    std::lock_guard lock(parkAirportsMutex);
    return !parkAirportsState.current.code.empty();
}

bool gf_firstIsCurrentParkAirport() {
    std::lock_guard lock(parkAirportsMutex);
    const auto& s = parkAirportsState;
    // False when the list is empty or no airport is current.
    return !s.list.empty() && !s.current.code.empty() && s.list.front().code == s.current.code;
}

namespace {

void lf_enableParkingControls(bool enabled) {
    // Setting and clearing the busy flag switch this same set of controls.
    for (OptionControl* control : std::initializer_list<OptionControl*>{
             &parking_percentage, &INITIAL_LOAD_ONLY, &PARK_FAKE, &PARK_SOFT, &MAX_PARK_SEL, &MAX_FIT_FL, &WEEK,
             &flushStaticButton, &rereadButton})
        control->enable(enabled);
}

}  // namespace

bool gf_staticParkingBusy() { return staticParkingBusyFlag.load(); }

void gf_setStaticParkingBusy() {
    staticParkingBusyFlag.exchange(true);
    mainWindow.staticParkingBusy.store(true);
    lf_enableParkingControls(false);
    gf_clearStatusLine();
    gf_invalidateArea(WindowArea::Panel);
}

void gf_clearStaticParkingBusy() {
    staticParkingBusyFlag.exchange(false);
    mainWindow.staticParkingBusy.store(false);
    // Clearing also resets the renewal countdown to 19 minutes.
    mainWindow.renewalMinutes.store(kRenewalMinutesAfterCalculation);
    gf_invalidateArea(WindowArea::Options);
    lf_enableParkingControls(true);
    gf_clearStatusLine();
    gf_invalidateArea(WindowArea::Panel);
}

bool gf_staticParkingOn() { return parkAirportLoaded.load(); }

bool gf_parkAirportHasStands() {
    // Both checks are needed: a loaded airport may still have a missing or empty stand vector.
    const std::vector<ParkStand>* stands = gf_parkStands();
    return parkAirportLoaded.load() && stands && !stands->empty();
}

}  // namespace vorn
