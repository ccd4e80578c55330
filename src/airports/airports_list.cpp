/*
 * Reads the airports XML into a vector sorted by code, answers code lookups by binary search, and
 * picks the airport a position lies on, asking a stand probe when two airports are within range.
 * One process-wide list backs the gf_ functions. gf_readAirports fills it once, behind an atomic
 * flag, and only then installs the position lookup. gf_forgetAirports takes the lookup away before
 * it empties the list. Until a read succeeds, find and closest find nothing.
 */
#include "airports/airports_list.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <utility>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "airports/closest_stand.h"
#include "core/log.h"
#include "core/number_parse.h"
#include "core/panel/panel_requests.h"
#include "core/paths.h"
#include "core/user_error.h"
#include "core/user_errors.h"

namespace vorn {

namespace fs = std::filesystem;

namespace {

// Nautical miles per degree of latitude on the program's sphere.
constexpr double kNmPerDegree = 60.0;
// Rounding room of the latitude test before the exact distance (nautical miles).
constexpr double kLatitudeMarginNm = 0.01;

// Appends the airport of one element, or logs why it is skipped.
void lf_readAirport(const pugi::xml_node& element, const std::string& code, std::vector<AirportRecord>& records) {
    const pugi::xml_attribute lat = element.attribute("lat");
    const pugi::xml_attribute lon = element.attribute("lon");
    const pugi::xml_attribute alt = element.attribute("alt");
    // All three attributes are needed; pugixml gives a missing attribute as a null handle, so one
    // absent coordinate drops the whole airport.
    if (!lat || !lon || !alt) {
        gf_logLine(fmt::format("Missing lat/lon/alt for airport '{}'", code));
        return;
    }
    AirportRecord record;
    // A parse failure in any of the three returns before the push, so a record with only some
    // coordinates set is never appended.
    try {
        record.altitude = gf_textToDouble(alt.value());
        record.latitude = gf_textToDouble(lat.value());
        record.longitude = gf_textToDouble(lon.value());
    } catch (const std::exception& e) {
        gf_logLine(fmt::format("Error parsing coordinates for airport '{}': {}", code, e.what()));
        return;
    }
    // A missing "code" attribute reads as an empty string, so such airports sort first and print
    // as "?" in gf_airportText.
    record.code = code;
    record.iata = element.attribute("iata").value();
    records.push_back(std::move(record));
}

bool lf_codeBefore(const AirportRecord& a, const AirportRecord& b) { return a.code < b.code; }

}  // namespace

void AirportsList::read(const fs::path& path) {
    const std::string pathText = gf_pathToUtf8(path);
    pugi::xml_document document;
    const pugi::xml_parse_result loaded = document.load_file(path.c_str());
    // Throwing here, and at the root check, leaves records_ untouched, because the new list
    // replaces it only on the last line.
    if (!loaded)
        throw UserErrorException(kUserErrorAirportsList,
                                 fmt::format("{} not loaded: {}", pathText, loaded.description()));
    const pugi::xml_node root = document.child("airports");
    if (!root) throw UserErrorException(kUserErrorAirportsList, "Missing <airports> root in: " + pathText);

    std::vector<AirportRecord> records;
    records.reserve(kAirportsReserve);
    for (const pugi::xml_node& element : root.children("airport"))
        lf_readAirport(element, element.attribute("code").value(), records);
    // Stable: of a repeated code the file's first stays first.
    std::stable_sort(records.begin(), records.end(), lf_codeBefore);
    gf_logLine(fmt::format("{} airports read from '{}'", records.size(), pathText));
    // Gives back the unused part of the kAirportsReserve room once the real count is known.
    records.shrink_to_fit();
    records_ = std::move(records);
}

const AirportRecord* AirportsList::find(std::string_view code) const {
    // This binary search relies on records_ being sorted by code. The stable sort keeps repeats in
    // file order, so the file's first entry of a code is found. For example, with [EGLL,
    // EHAM(1st), EHAM(2nd)], a search for EHAM lands on EHAM(1st).
    const auto it = std::lower_bound(records_.begin(), records_.end(), code,
                                     [](const AirportRecord& r, std::string_view c) { return r.code < c; });
    return it != records_.end() && it->code == code ? &*it : nullptr;
}

const AirportRecord* AirportsList::closest(const LatLon& position, const ClosestStandProbe& probe) const {
    const AirportRecord* closest = nullptr;
    const AirportRecord* neighbour = nullptr;
    // Both distances start at 100 nm, beyond the 5 nm range, so any airport that passes the range
    // test replaces them.
    double closestNm = kNoStandDistanceNm;
    double neighbourNm = kNoStandDistanceNm;
    for (const AirportRecord& airport : records_) {
        // A degree of latitude is 60 nm: an airport farther north or south
        // than the range needs no great-circle distance.
        if (!(std::fabs(airport.latitude - position.lat) * kNmPerDegree <= kClosestAirportRangeNm + kLatitudeMarginNm))
            continue;
        const double d = gf_distanceNm(position, LatLon{airport.latitude, airport.longitude});
        if (!(d <= kClosestAirportRangeNm)) continue;
        // A new nearest airport pushes the old nearest down to neighbour. An equal distance goes
        // to the neighbour branch, so between equal distances the earlier one in code order stays
        // closest.
        if (d < closestNm) {
            neighbour = closest;
            neighbourNm = closestNm;
            closest = &airport;
            closestNm = d;
        } else if (d < neighbourNm) {
            neighbour = &airport;
            neighbourNm = d;
        }
    }
    // With no candidate, or only one, the probe is never called.
    if (closest == nullptr || neighbour == nullptr) return closest;

    gf_logLine(fmt::format("Airport {} is closest, neighbour is {}", closest->code, neighbour->code));
    std::string closestStand;
    const double closestStandNm = probe(*closest, position, closestStand);
    std::string neighbourStand;
    const double neighbourStandNm = probe(*neighbour, position, neighbourStand);
    // A tie goes to the closest airport. A probe answers 100 nm when there is no park file, so a
    // neighbour without a park file cannot win. For example, stands at 0.3 nm (closest) and 0.2 nm
    // (neighbour) pick the neighbour.
    if (neighbourStandNm >= closestStandNm) return closest;
    gf_logLine(fmt::format("Airport {} is closest, but stand {} at neighbouring airport {} is closer at {:.0F} meters ...",
                           closest->code, neighbourStand, neighbour->code, neighbourStandNm * kMetersPerNauticalMile));
    return neighbour;
}

// --- the program's list --------------------------------------------------------------

namespace {

// Filled once on the worker thread before the lookup below is installed, then
// only read (the GUI thread reads it through the lookup).
AirportsList programAirports;
std::atomic<bool> airportsLoaded{false};

std::optional<LatLon> lf_airportPosition(std::string_view icao) {
    const AirportRecord* airport = programAirports.find(icao);
    if (airport == nullptr) return std::nullopt;
    return LatLon{airport->latitude, airport->longitude};
}

}  // namespace

bool gf_readAirports(const fs::path& fileName) {
    if (!airportsLoaded.load()) {
        // If read throws, the flag stays false, and the next call tries the file again.
        programAirports.read(inputFolder / fileName);
        airportsLoaded.store(true);
        gf_setAirportLookup(lf_airportPosition);
    }
    return !programAirports.records().empty();
}

void gf_forgetAirports() {
    gf_setAirportLookup(nullptr);
    airportsLoaded.store(false);
    programAirports = AirportsList{};
}

const std::vector<AirportRecord>& gf_airports() { return programAirports.records(); }

std::optional<AirportRecord> gf_findAirport(std::string_view code) {
    const AirportRecord* airport = programAirports.find(code);
    if (airport == nullptr) return std::nullopt;
    // Returns a copy, which stays valid after gf_forgetAirports empties the list.
    return *airport;
}

std::optional<AirportRecord> gf_closestAirport(const LatLon& position) {
    const AirportRecord* airport = programAirports.closest(position, gf_readDestApfForClosestStand);
    if (airport == nullptr) return std::nullopt;
    return *airport;
}

std::string gf_airportText(const AirportRecord& airport) {
    std::string text = airport.code.empty() ? "?" : airport.code;
    if (!airport.iata.empty()) text += fmt::format(" ({})", airport.iata);
    return text;
}

}  // namespace vorn
