/*
 * Turns a small trajectory description into timed traffic datagrams. readTrajectories parses the
 * text into flights of points plus an optional QNH. timeline turns a flight's points into holds
 * and legs on one clock that starts at 0. generateFlight samples those segments at the air or
 * ground report interval and formats each sample with trafficDatagram. generateTraffic adds a QNH
 * entry at offset 0 and merges every flight's entries with mergeScripts. Distances and bearings
 * are great-circle values on a spherical Earth.
 */
#include "trajectory.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fmt/format.h>

namespace rtstandin {
namespace {

constexpr double kPi = 3.141592653589793;
// The Earth radius in nautical miles makes distanceNm return nautical miles, which match speeds in
// knots.
constexpr double kEarthRadiusNm = 3440.065;
constexpr double kSecondsPerHour = 3600.0;

double radians(double degrees) { return degrees * kPi / 180.0; }

// Haversine distance; the min(1.0) keeps asin inside its domain when rounding pushes sqrt(h) just
// above 1.
double distanceNm(double lat1, double lon1, double lat2, double lon2) {
    const double dLat = radians(lat2 - lat1), dLon = radians(lon2 - lon1);
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(radians(lat1)) * std::cos(radians(lat2)) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * kEarthRadiusNm * std::asin(std::min(1.0, std::sqrt(h)));
}

// Initial great-circle bearing; atan2 gives -180 to 180, and negatives are shifted up, so -90
// becomes 270.
double bearingDeg(double lat1, double lon1, double lat2, double lon2) {
    const double dLon = radians(lon2 - lon1);
    const double y = std::sin(dLon) * std::cos(radians(lat2));
    const double x = std::cos(radians(lat1)) * std::sin(radians(lat2)) -
                     std::sin(radians(lat1)) * std::cos(radians(lat2)) * std::cos(dLon);
    const double deg = std::atan2(y, x) * 180.0 / kPi;
    return deg < 0 ? deg + 360.0 : deg;
}

// One stretch of the timeline: from one state to another, linearly.
struct Segment {
    // Seconds from the flight's own start, before startSeconds is added.
    double t0, t1;
    TrajectoryPoint from, to;
    // Degrees true; a hold takes the bearing towards the next point, and the last point keeps the
    // previous leg's bearing, or 0 for a single point.
    double track;
    bool onGround;
};

// Each point with a positive hold adds a standing segment at speed 0, then a leg to the next
// point. A leg lasts distance over mean speed: 10 nm at 100 and 140 kt gives a mean of 120 kt and
// 10 / 120 * 3600 = 300 s. A single point without a hold yields no segments.
std::vector<Segment> timeline(const Flight& flight) {
    std::vector<Segment> out;
    double t = 0.0, track = 0.0;
    const auto& p = flight.points;
    for (size_t i = 0; i < p.size(); ++i) {
        if (i + 1 < p.size()) track = bearingDeg(p[i].lat, p[i].lon, p[i + 1].lat, p[i + 1].lon);
        if (p[i].holdSeconds > 0) {
            TrajectoryPoint still = p[i];
            still.speedKt = 0;
            out.push_back({t, t + p[i].holdSeconds, still, still, track, p[i].onGround});
            t += p[i].holdSeconds;
        }
        if (i + 1 == p.size()) break;
        const double d = distanceNm(p[i].lat, p[i].lon, p[i + 1].lat, p[i + 1].lon);
        const double meanSpeed = (p[i].speedKt + p[i + 1].speedKt) / 2;
        // A leg that covers ground at a mean speed of zero or less would have an infinite or
        // negative duration; legs are numbered from 1 in the message.
        if (d > 0 && meanSpeed <= 0)
            throw std::runtime_error(fmt::format("flight {}: leg {} moves at no speed", flight.callsign, i + 1));
        const double duration = d > 0 ? d / meanSpeed * kSecondsPerHour : 0.0;
        // A leg counts as on the ground only when both ends are, so takeoff and landing legs
        // report at the air rate.
        out.push_back({t, t + duration, p[i], p[i + 1], track, p[i].onGround && p[i + 1].onGround});
        t += duration;
    }
    return out;
}

double lerp(double a, double b, double f) { return a + (b - a) * f; }

// The share of a leg's distance covered after the share f of its time, when
// the speed changes evenly from v1 to v2: the reported speed then is the
// speed the positions show.
double distanceShare(double v1, double v2, double f) {
    // When the speeds do not sum to a positive value, the time share is used instead. Example: v1
    // = 100, v2 = 200, f = 0.5 gives (100 + 25) / 300 ≈ 0.417 of the distance.
    if (!(v1 + v2 > 0)) return f;
    return (2 * v1 * f + (v2 - v1) * f * f) / (v1 + v2);
}

}  // namespace

// Fields without a value are -1; the callsign doubles as the flight number, the altitude as the
// geometric altitude and the track as the true heading; the timestamp keeps milliseconds.
std::string trafficDatagram(const Flight& f, double lat, double lon, double altitudeFt, double verticalSpeedFpm,
                            double trackDeg, double speedKt, bool onGround, double timestamp) {
    // RTTFC, hexid, lat, lon, baro alt, baro rate, ground flag, track, gs, callsign, type, registration, origin,
    // destination, time, receiver, flight number, source, geometric alt, ias, tas, mach, track rate, roll,
    // magnetic heading, true heading, geometric rate, emergency, category, and the rest unknown.
    return fmt::format(
        "RTTFC,{},{:.6f},{:.6f},{:.0f},{:.0f},{},{:.1f},{:.1f},{},{},{},{},{},{:.3f},X2,{},adsb_icao,{:.0f},-1,-1,-1,-1,"
        "-1,-1,{:.1f},-1,none,{},-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1",
        f.id, lat, lon, altitudeFt, verticalSpeedFpm, onGround ? 1 : 0, trackDeg, speedKt, f.callsign, f.type,
        f.registration, f.origin, f.destination, timestamp, f.callsign, altitudeFt, trackDeg, f.category);
}

// Samples from t = 0 through the timeline's end. The step depends on whether the current segment
// is on the ground, and the last step is clamped so the end is always reported: 5 s in the air
// gives samples at 0, 2, 4 and 5.
std::vector<ScriptEntry> generateFlight(const Flight& flight, double baseTime) {
    std::vector<ScriptEntry> out;
    const auto segments = timeline(flight);
    // A flight with no segments produces no reports.
    if (segments.empty()) return out;
    const double end = segments.back().t1;
    size_t s = 0;
    for (double t = 0.0;;) {
        while (s + 1 < segments.size() && t > segments[s].t1) ++s;
        const Segment& seg = segments[s];
        const double span = seg.t1 - seg.t0;
        // A zero-length segment reports its end state; the clamp keeps f within 0 to 1 against
        // rounding.
        const double f = span > 0 ? std::min(1.0, std::max(0.0, (t - seg.t0) / span)) : 1.0;
        // Vertical speed in feet per minute: 1000 ft over a 120 s segment gives 500.
        const double vs = span > 0 ? (seg.to.altitudeFt - seg.from.altitudeFt) / span * 60.0 : 0.0;
        // Entries are offset by the flight's start= seconds, and the datagram's timestamp is
        // baseTime plus that offset.
        const double offset = flight.startSeconds + t;
        // Position follows distanceShare while altitude and speed follow the time share, so the
        // reported speed matches how far the aircraft moves.
        const double along = distanceShare(seg.from.speedKt, seg.to.speedKt, f);
        out.push_back({offset, trafficDatagram(flight, lerp(seg.from.lat, seg.to.lat, along),
                                               lerp(seg.from.lon, seg.to.lon, along),
                                               lerp(seg.from.altitudeFt, seg.to.altitudeFt, f), vs, seg.track,
                                               lerp(seg.from.speedKt, seg.to.speedKt, f), seg.onGround,
                                               baseTime + offset)});
        if (t >= end) break;
        t = std::min(end, t + (seg.onGround ? kGroundReportSeconds : kAirReportSeconds));
    }
    return out;
}

std::vector<ScriptEntry> generateTraffic(const TrajectoryFile& file, double baseTime) {
    std::vector<std::vector<ScriptEntry>> scripts;
    // A one-entry script at offset 0 holding {"QNH":value}; the doubled braces are fmt's escape
    // for literal braces.
    if (file.qnh) scripts.push_back({{0.0, fmt::format("{{\"QNH\":{}}}", *file.qnh)}});
    for (const Flight& flight : file.flights) scripts.push_back(generateFlight(flight, baseTime));
    return mergeScripts(scripts);
}

// Lines are numbered from 1 for error messages. Blank and comment-only lines are skipped, each
// "at" line belongs to the latest flight, and a later qnh line replaces an earlier one.
TrajectoryFile readTrajectories(std::istream& in, std::string_view source) {
    TrajectoryFile file;
    std::string line;
    for (size_t number = 1; std::getline(in, line); ++number) {
        const auto fail = [&](std::string_view what) {
            throw std::runtime_error(fmt::format("{}:{}: {}", source, number, what));
        };
        // Everything from the first '#' on is cut, so no field can contain '#'.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string keyword;
        if (!(words >> keyword)) continue;
        std::vector<std::string> options;
        if (keyword == "flight") {
            Flight flight;
            // The id is read as a decimal number into a uint32_t and must be above 10000.
            if (!(words >> flight.id >> flight.callsign >> flight.type >> flight.registration >> flight.origin >>
                  flight.destination) ||
                flight.id <= 10000)
                fail("expected flight <hexid above 10000> <callsign> <type> <registration> <origin> <destination>");
            for (std::string option; words >> option;) {
                // rfind with position 0 is a prefix test.
                if (option.rfind("start=", 0) == 0) flight.startSeconds = std::stod(option.substr(6));
                else if (option.rfind("category=", 0) == 0) flight.category = option.substr(9);
                else fail("unknown option " + option);
            }
            file.flights.push_back(std::move(flight));
        } else if (keyword == "at") {
            if (file.flights.empty()) fail("a point before the first flight");
            TrajectoryPoint point;
            std::string where;
            if (!(words >> point.lat >> point.lon >> point.altitudeFt >> point.speedKt >> where) ||
                (where != "air" && where != "ground"))
                fail("expected at <lat> <lon> <altitude ft> <speed kt> air|ground [hold=<s>]");
            point.onGround = where == "ground";
            for (std::string option; words >> option;) {
                if (option.rfind("hold=", 0) == 0) point.holdSeconds = std::stod(option.substr(5));
                else fail("unknown option " + option);
            }
            file.flights.back().points.push_back(point);
        } else if (keyword == "qnh") {
            int qnh = 0;
            if (!(words >> qnh)) fail("expected qnh <hPa>");
            file.qnh = qnh;
        } else {
            fail("unknown line " + keyword);
        }
    }
    return file;
}

TrajectoryFile readTrajectoryFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(fmt::format("cannot open {}", path.string()));
    // Error messages name only the file name, not the full path.
    return readTrajectories(in, path.filename().string());
}

}  // namespace rtstandin
