#pragma once
// One parsed traffic report, and its position part: the path point that a
// live aircraft plays 30 seconds after the report arrived.
#include <cstdint>
#include <optional>
#include <string>

namespace vorn {

struct PathPoint {
    double lat = 0.0;            // degrees
    double lon = 0.0;            // degrees
    double altitude = 0.0;       // feet above sea level; 0 on the ground
    double groundSpeed = 0.0;    // knots
    double track = 0.0;          // degrees
    double verticalSpeed = 0.0;  // feet per minute
    double trueAirspeed = 0.0;   // knots
    uint32_t dueTick = 0;        // driver tick at which the point is played
    bool airborne = false;
    bool standing = false;
    bool hasTrueHeading = false;
    std::optional<double> roll;         // radians, negative is a right bank
    std::optional<double> trueHeading;  // radians, (0, 2 pi]
    double timestamp = 0.0;             // Unix seconds of the report
    uint32_t id = 0;                    // the aircraft's number, above 10000
    // What the QNH added to the reported pressure altitude to give `altitude`
    // (feet); 0 on the ground. The flight step moves an aircraft's own from
    // one point's to the next one's gradually.
    double qnhCorrectionFt = 0.0;
};

// The identifying texts of a report or an aircraft.
struct AircraftStrings {
    std::string airline;
    std::string type;
    std::string origin;
    std::string destination;
    std::string callsign;
    std::string workCallsign;
    std::string workCallsign2;
    std::string registration;
};

struct TrafficRecord : PathPoint, AircraftStrings {
    const PathPoint& point() const { return *this; }
};

}  // namespace vorn
