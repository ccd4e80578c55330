#include "app/collision_avoidance.h"

#include <cmath>
#include <numbers>

namespace vorn {
namespace {

// A user aircraft below this height looks out for aircraft on the ground ahead.
constexpr double kLowUserAglFt = 500.0;
constexpr double kGroundAheadRangeNm = 1.0;
constexpr double kGroundAheadLineFt = 50.0;
// Airborne traffic within this range and altitude band whose heading line
// passes the user aircraft closer than the line distance gives way.
constexpr double kAirRangeNm = 4.0;
constexpr double kAirAltitudeBandFt = 1000.0;
constexpr double kAirHeadingLineFt = 700.0;
// Margins on the sum of the two half wing spans.
constexpr double kLiveSpanMargin = 1.15;
constexpr double kStaticSpanMargin = 1.1;

// Distance in feet of a point at distanceNm, seen at the angle off a line.
double lf_offLineFt(double angleRad, double distanceNm) {
    return std::fabs(std::sin(gf_normalizedAngle(angleRad))) * distanceNm * kFeetPerNauticalMile;
}

}  // namespace

double gf_normalizedAngle(double radians) {
    constexpr double kPi = std::numbers::pi;
    double a = std::remainder(radians, 2.0 * kPi);  // [-pi, pi]
    if (a <= -kPi) a += 2.0 * kPi;
    return a;
}

std::optional<uint32_t> gf_airborneCollision(const UserView& user, const std::vector<AircraftView>& live) {
    for (const AircraftView& ac : live) {
        if (!ac.active) continue;
        const double d = gf_distanceNm(user.position, ac.position);
        const double bearing = gf_initialBearing(user.position, ac.position);
        if (ac.onGround && user.altAboveGroundFt < kLowUserAglFt && d <= kGroundAheadRangeNm &&
            lf_offLineFt(bearing - user.headingRad, d) <= kGroundAheadLineFt)
            return ac.id;
        if (d <= kAirRangeNm && std::fabs(ac.altitudeFt - user.altitudeFt) < kAirAltitudeBandFt &&
            lf_offLineFt(ac.headingRad - bearing, d) <= kAirHeadingLineFt)
            return ac.id;
    }
    return std::nullopt;
}

std::optional<uint32_t> gf_groundCollisionLive(const UserView& user, double userHalfSpanNm,
                                               const std::vector<AircraftView>& live) {
    for (const AircraftView& ac : live) {
        if (!ac.onGround || !ac.active) continue;
        if ((userHalfSpanNm + ac.halfSpanNm) * kLiveSpanMargin >= gf_distanceNm(user.position, ac.position))
            return ac.id;
    }
    return std::nullopt;
}

std::optional<uint32_t> gf_groundCollisionStatic(const UserView& user, double userHalfSpanNm,
                                                 const std::vector<AircraftView>& statics) {
    for (const AircraftView& ac : statics) {
        if (!ac.active) continue;
        if ((userHalfSpanNm + ac.halfSpanNm) * kStaticSpanMargin >= gf_distanceNm(user.position, ac.position))
            return ac.id;
    }
    return std::nullopt;
}

}  // namespace vorn
