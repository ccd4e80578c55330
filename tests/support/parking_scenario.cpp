/*
 * Builds a parking scenario from a recorded arrival. readRecordedArrival scans the RTTFC lines of
 * the first aircraft in a traffic script for its ground path, stop, stop heading and touchdown
 * offset. parkingScenario checks the airport against the test list and picks a row bearing whose
 * stands stay clear of that path. It then lays twelve stands with their options. ParkingScenario
 * renders the park file, the user position and the departure trajectory from the same stands, so
 * all three agree.
 */
#include "support/parking_scenario.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string_view>

#include <fmt/format.h>

#include "airports/airports_list.h"
#include "core/half_hour_set.h"
#include "support/files.h"
#include "support/park_files.h"
#include "traffic/datagram_fields.h"

namespace vorn::test {
namespace {

namespace fs = std::filesystem;

constexpr int kStands = 12;
constexpr double kStandSpacingM = 80.0;
constexpr double kStandRadiusM = 30.0;
constexpr double kHelipadRadiusM = 15.0;
// No stand after the first lies closer than this to the arrival's taxi path.
constexpr double kClearOfPathM = 60.0;
// The row directions tried, from across the stop's heading on.
constexpr double kRowBearingStepDeg = 15.0;
// lf_moved hands its distance to gf_destinationPoint in feet, converted with this.
constexpr double kFeetPerMeter = 3.280839895;
// A recording plays from this long before its touchdown: the final approach.
constexpr double kApproachSeconds = 40.0;
// The departure's push back ends 2.5 stand radii behind the stand (the
// program's own push back length), then it taxis along the row and away.
constexpr double kPushBackRadii = 2.5;
constexpr double kPushBackSpeedKt = 5.0;
constexpr double kTaxiAlongRowM = 600.0;
constexpr double kTaxiAwayM = 300.0;
constexpr double kTaxiSpeedKt = 15.0;
constexpr double kDepartureStandSeconds = 120.0;
constexpr int kWeekdays = 7;

// RTTFC fields.
enum Field { kLat = 2, kLon, kAltitude, kGround = 6, kTrack, kSpeed, kCallsign, kType, kRegistration, kFieldCount };

// A number of the field; 0 when it holds none.
double lf_number(std::string_view field) { return gf_readNumber(field).value_or(0.0); }

LatLon lf_moved(const LatLon& from, double bearingDeg, double metres) {
    return gf_destinationPoint(from, bearingDeg * kDegToRad, metres * kFeetPerMeter);
}

double lf_metres(const LatLon& a, const LatLon& b) { return gf_distanceNm(a, b) * kMetersPerNauticalMile; }

// Distance from p to the segment a-b, in a flat frame around a (metres).
double lf_metresToSegment(const LatLon& p, const LatLon& a, const LatLon& b) {
    // Longitude degrees are scaled by the cosine of a's latitude, so both axes are in metres.
    const double east = std::cos(a.lat * kDegToRad) * kGroundMetresPerDegree;
    const double bx = (b.lon - a.lon) * east, by = (b.lat - a.lat) * kGroundMetresPerDegree;
    const double px = (p.lon - a.lon) * east, py = (p.lat - a.lat) * kGroundMetresPerDegree;
    const double length2 = bx * bx + by * by;
    // t projects p onto the segment, clamped to its ends; a zero-length segment measures to a.
    const double t = length2 > 0 ? std::clamp((px * bx + py * by) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(px - t * bx, py - t * by);
}

bool lf_clearOfPath(const LatLon& p, const std::vector<LatLon>& path) {
    // A single ground report is measured as a point; an empty path has no segments and counts as
    // clear.
    if (path.size() == 1) return lf_metres(p, path.front()) >= kClearOfPathM;
    for (size_t i = 1; i < path.size(); ++i)
        if (lf_metresToSegment(p, path[i - 1], path[i]) < kClearOfPathM) return false;
    return true;
}

// The double fmod maps any angle into [0, 360): -30 gives 330 and 370 gives 10.
double lf_normalDeg(double deg) { return std::fmod(std::fmod(deg, 360.0) + 360.0, 360.0); }

// The bearing of a row S2..S12 from S1 whose stands all keep clear of the path.
std::optional<double> lf_clearRowBearing(const RecordedArrival& arrival) {
    // Tries 24 bearings, 15° apart, starting across the stop heading: heading 270 tries 0, 15, 30
    // and so on. S1 itself, at the stop, is never checked.
    for (double turn = 0; turn < 360.0; turn += kRowBearingStepDeg) {
        const double bearing = lf_normalDeg(arrival.stopHeadingDeg + 90.0 + turn);
        bool clear = true;
        for (int k = 1; k < kStands && clear; ++k)
            clear = lf_clearOfPath(lf_moved(arrival.stop, bearing, k * kStandSpacingM), arrival.groundPath);
        if (clear) return bearing;
    }
    return std::nullopt;
}

std::string lf_airline(const std::string& callsign) {
    // Only three uppercase letters followed by more characters count: KLM57 gives KLM, while
    // N123AB and ABC give an empty string.
    const bool letters = callsign.size() > 3 && std::all_of(callsign.begin(), callsign.begin() + 3,
                                                             [](char c) { return c >= 'A' && c <= 'Z'; });
    return letters ? callsign.substr(0, 3) : "";
}

std::string lf_optionElements(const ScenarioOption& o) {
    // Built once and reused for every option; each option is written once per weekday.
    static const std::string everyHalfHour = gf_bitset2hours(HalfHourSet{}.set());
    std::string out;
    for (int day = 1; day <= kWeekdays; ++day)
        out += fmt::format("<opt reg=\"{}\" airl=\"{}\" type=\"{}\" day=\"{}\" hh=\"{}\" cs=\"{}\"/>", o.registration,
                           o.airline, o.type, day, everyHalfHour, o.callsign);
    return out;
}

}  // namespace

RecordedArrival readRecordedArrival(const fs::path& script) {
    RecordedArrival arrival;
    std::string hexId;
    bool onGroundSeen = false, endsOnGround = false;
    std::vector<std::string_view> f;
    for (const std::string& line : splitLines(readFile(script))) {
        // Blank and '#' lines are skipped; a data line is a time offset, a tab and the datagram.
        if (line.empty() || line.front() == '#') continue;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos || line.compare(tab + 1, 6, "RTTFC,") != 0) continue;
        f.clear();
        gf_splitFields(std::string_view(line).substr(tab + 1), f);
        if (f.size() < kFieldCount) continue;
        // The first RTTFC line's hex id fixes the aircraft, and lines of any other id are ignored.
        if (hexId.empty()) hexId = f[1];
        if (f[1] != hexId) continue;
        const LatLon at{lf_number(f[kLat]), lf_number(f[kLon])};
        if (f[kGround] == "1") {
            // Only the first ground report sets the touchdown offset.
            if (!onGroundSeen) arrival.touchdownSeconds = lf_number(line);
            onGroundSeen = true;
            arrival.groundPath.push_back(at);
            arrival.groundAltitudeFt = lf_number(f[kAltitude]);
            // The heading changes only on a moving report that left the previous ground position,
            // so a stationary end keeps the track of the last real movement.
            if (lf_number(f[kSpeed]) > 0 && arrival.groundPath.size() > 1 &&
                lf_metres(arrival.groundPath[arrival.groundPath.size() - 2], at) > 0)
                arrival.stopHeadingDeg = lf_number(f[kTrack]);
        }
        // Stop and identity follow every report of the aircraft, airborne or not, so they end as
        // the last report's.
        arrival.stop = at;
        endsOnGround = f[kGround] == "1";
        arrival.callsign = f[kCallsign];
        arrival.type = f[kType];
        arrival.registration = lf_readStringField(f[kRegistration]);
    }
    // An aircraft that touches down and is airborne again at its last report is rejected as well.
    if (!onGroundSeen || !endsOnGround)
        throw std::runtime_error(fmt::format("{}: its first aircraft does not end on the ground", script.string()));
    arrival.airline = lf_airline(arrival.callsign);
    return arrival;
}

const ScenarioStand& ParkingScenario::stand(const std::string& name) const {
    for (const ScenarioStand& s : stands)
        if (s.name == name) return s;
    throw std::runtime_error("no stand " + name);
}

std::string ParkingScenario::userAt() const {
    const LatLon at = userStand().at;
    // Latitude and longitude get seven decimals and the elevation whole feet, as the simulator's
    // --user option takes them.
    return fmt::format("{:.7f},{:.7f},{:.0f}", at.lat, at.lon, elevationFt);
}

std::string ParkingScenario::parkFile() const {
    std::string positions = "\n";
    for (const ScenarioStand& s : stands) {
        positions += fmt::format("<parkpos id=\"{}\" latitude=\"{:.7f}\" longitude=\"{:.7f}\" heading=\"{:.1f}\" radius=\"{:.1f}\"{}>",
                                 s.name, s.at.lat, s.at.lon, s.headingDeg, s.radiusM,
                                 s.heli ? " heli=\"true\"" : (s.cargo ? " cargo=\"true\"" : " cargo=\"false\""));
        for (const ScenarioOption& o : s.options) positions += lf_optionElements(o);
        positions += "</parkpos>\n";
    }
    return apfText(apfParameter("airport_name", airportCode + " Test") + apfParameter("publisher", "Test Scenery") +
                       apfParameter("altitude", fmt::format("{:.0f}", elevationFt)),
                   positions);
}

std::string ParkingScenario::departureTrajectory() const {
    const ScenarioStand& from = departureStand();
    // All stands lie on one line from the stop, so the row bearing is recovered from S1 toward
    // S12.
    const double rowBearing = gf_initialBearing(arrivalStand().at, userStand().at) * kRadToDeg;
    // The push back runs opposite the stand heading, 2.5 × 30 = 75 m with the usual radius.
    const LatLon pushedBack = lf_moved(from.at, from.headingDeg + 180.0, kPushBackRadii * from.radiusM);
    const LatLon alongRow = lf_moved(pushedBack, rowBearing, kTaxiAlongRowM);
    const LatLon away = lf_moved(alongRow, from.headingDeg + 180.0, kTaxiAwayM);
    const double alt = arrival.groundAltitudeFt;
    std::string text = fmt::format("flight 10485761 {} {} {} {} null start={:.0f}\n", departure.callsign, departure.type,
                                   departure.registration, airportCode, replayStart);
    // The aircraft holds on the stand for standSeconds before the three ground legs.
    text += fmt::format("at {:.7f} {:.7f} {:.0f} 0 ground hold={:.0f}\n", from.at.lat, from.at.lon, alt,
                        departure.standSeconds);
    for (const auto& [at, speed] : {std::pair{pushedBack, kPushBackSpeedKt}, std::pair{alongRow, kTaxiSpeedKt},
                                    std::pair{away, kTaxiSpeedKt}})
        text += fmt::format("at {:.7f} {:.7f} {:.0f} {:.0f} ground\n", at.lat, at.lon, alt, speed);
    return text;
}

ParkingScenario parkingScenario(const fs::path& replayScript, const std::string& airportCode) {
    ParkingScenario s;
    s.airportCode = airportCode;
    AirportsList airports;
    airports.read(sourcePath("tests/airports/data/airports_sample.xml"));
    const AirportRecord* airport = airports.find(airportCode);
    if (!airport) throw std::runtime_error(airportCode + " is not in the test airports list");
    s.elevationFt = airport->altitude;
    s.arrival = readRecordedArrival(replayScript);
    // The stop must lie within kClosestAirportRangeNm of the airport's reference point.
    if (gf_distanceNm(s.arrival.stop, {airport->latitude, airport->longitude}) > kClosestAirportRangeNm)
        throw std::runtime_error(fmt::format("{} does not stop at {}", replayScript.string(), airportCode));
    // A touchdown at 95 s gives a replayStart of 55 s; a touchdown at 30 s clamps to 0.
    s.replayStart = std::max(0.0, s.arrival.touchdownSeconds - kApproachSeconds);
    // In order: callsign, airline, type, registration, seconds on the stand.
    s.departure = {"UAL1530", "UAL", "B738", "N37277", kDepartureStandSeconds};

    const auto rowBearing = lf_clearRowBearing(s.arrival);
    if (!rowBearing) throw std::runtime_error("no row of stands keeps clear of the taxi path");
    const RecordedArrival& a = s.arrival;
    for (int k = 0; k < kStands; ++k) {
        ScenarioStand stand;
        stand.name = fmt::format("S{}", k + 1);
        // S1 sits on the stop itself (k = 0), and S12 lies 880 m along the row.
        stand.at = lf_moved(a.stop, *rowBearing, k * kStandSpacingM);
        stand.headingDeg = a.stopHeadingDeg;
        stand.radiusM = kStandRadiusM;
        s.stands.push_back(stand);
    }
    // Stand numbers are 1-based: at(1) is S1.
    auto at = [&](int number) -> ScenarioStand& { return s.stands[number - 1]; };
    // The arrival's stand is booked for its flight by callsign alone: its
    // callsign keeps static aircraft off the stand while it flies, and what
    // the arrival teaches under its registration is a new option there (a
    // scheduled option of its own registration would already say it all).
    at(1).options = {{"", a.airline, a.type, a.callsign}};
    at(2).options = {{"N601SK", "SKW", "E75L", "SKW3401"}};
    at(3).options = {{"N602SK", "SKW", "E75L", "SKW3402"}};
    at(4).cargo = true;
    at(4).options = {{"N101FE", "FDX", "B763", "FDX1401"}};
    at(5).options = {{"N603SK", "SKW", "E75L", "SKW3403"}};
    at(6).options = {{"N603SK", "SKW", "E75L", "SKW3404"}};
    at(7).options = {{s.departure.registration, s.departure.airline, s.departure.type, s.departure.callsign}};
    at(9).heli = true;
    // The helipad gets the smaller radius, 15 m instead of 30 m.
    at(9).radiusM = kHelipadRadiusM;
    at(12).options = {{"N801DZ", "DAL", "B739", "DAL2001"}};
    return s;
}

}  // namespace vorn::test
