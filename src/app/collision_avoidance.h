#pragma once
// Collision avoidance around the user aircraft: which aircraft gives way.
// Each test picks at most one aircraft, the first in vector order.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/geometry.h"
#include "traffic/live_traffic.h"

namespace vorn {

struct UserView {
    LatLon position;
    double altitudeFt = 0.0;
    double altAboveGroundFt = 0.0;
    double headingRad = 0.0;  // true
};

// An angle in radians brought into (-pi, pi].
double gf_normalizedAngle(double radians);

// User airborne: an active live aircraft on the ground close ahead of a low
// user aircraft, or one whose heading line passes close to the user aircraft.
std::optional<uint32_t> gf_airborneCollision(const UserView& user, const std::vector<AircraftView>& live);

// User on the ground with a known half wing span (NM): the first active live
// aircraft on the ground within the two wing spans (with margin).
std::optional<uint32_t> gf_groundCollisionLive(const UserView& user, double userHalfSpanNm,
                                               const std::vector<AircraftView>& live);
// The same against the static aircraft (with a smaller margin).
std::optional<uint32_t> gf_groundCollisionStatic(const UserView& user, double userHalfSpanNm,
                                                 const std::vector<AircraftView>& statics);

}  // namespace vorn
