#pragma once
// Traffic made from a small trajectory description: each flight is a list of
// points (position, altitude, speed, on the ground or in the air, optional
// wait); the generator moves the aircraft from point to point and writes one
// report every 2 s in the air and every 5 s on the ground.
//
//   # comment
//   flight <hexid> <callsign> <type> <registration> <origin> <destination> [start=<s>] [category=<A3>]
//   at <lat> <lon> <altitude ft> <speed kt> air|ground [hold=<s>]
//   qnh <hPa>
//
// "null" stands for an unknown text. A leg takes its distance over the mean
// speed of its two points; a hold stands still at its point.
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script.h"

namespace rtstandin {

struct TrajectoryPoint {
    double lat = 0.0, lon = 0.0;  // degrees
    double altitudeFt = 0.0;
    double speedKt = 0.0;
    bool onGround = false;
    double holdSeconds = 0.0;
};

struct Flight {
    uint32_t id = 0;
    std::string callsign, type, registration, origin = "null", destination = "null";
    std::string category = "A3";
    double startSeconds = 0.0;
    std::vector<TrajectoryPoint> points;
};

struct TrajectoryFile {
    std::vector<Flight> flights;
    std::optional<int> qnh;
};

inline constexpr double kAirReportSeconds = 2.0;
inline constexpr double kGroundReportSeconds = 5.0;

// Throws std::runtime_error "<source>:<line>: <what>".
TrajectoryFile readTrajectories(std::istream& in, std::string_view source);
TrajectoryFile readTrajectoryFile(const std::filesystem::path& path);
// The reports of one flight; field 14 holds baseTime + offset.
std::vector<ScriptEntry> generateFlight(const Flight& flight, double baseTime);
// Every flight's reports merged, and the QNH datagram at 0 when one is given.
std::vector<ScriptEntry> generateTraffic(const TrajectoryFile& file, double baseTime);
// One real-format traffic datagram (42 fields).
std::string trafficDatagram(const Flight& flight, double lat, double lon, double altitudeFt, double verticalSpeedFpm,
                            double trackDeg, double speedKt, bool onGround, double timestamp);

}  // namespace rtstandin
