// A newborn keeps clear of the user aircraft: its front points are skipped
// while they lie too near the user, on the ground or in the air.
#include "traffic/spawning.h"

#include <cmath>

#include "core/geometry.h"
#include "core/settings.h"
#include "simlink/sim_state.h"

namespace vorn {
namespace {

constexpr double kUserMovingKt = 8.0;
constexpr double kUserNearNm = 0.2699784017278618;     // 500 m
constexpr double kUserGroundNm = 0.08099352051835854;  // 150 m
constexpr double kUserAirRangeNm = 6.0;
constexpr double kUserAirLayerFt = 3000.0;
constexpr double kUserAirLateralFt = 4000.0;
constexpr double kUserGroundRangeNm = 1.5;
constexpr double kUserLowFt = 1000.0;
constexpr double kUserGroundLateralFt = 500.0;

}  // namespace

bool lf_avoidUserAircraft(LiveAc& ac) {
    const PathPoint& p = ac.path.front();
    const UserAircraftData& u = userAircraft;
    const LatLon user = lf_user();
    if (userOnGround.load()) {
        if (ac.avoidingUser &&
            (u.groundSpeed > kUserMovingKt ||
             (!p.airborne && (p.groundSpeed > kUserMovingKt || gf_distanceNm(lf_at(p), user) < kUserNearNm)))) {
            lf_pop(ac);
            return true;
        }
        if (p.airborne || !COLLISION_USER_GND.value.load()) return false;
        if (gf_distanceNm(lf_at(p), user) < kUserGroundNm) {
            lf_pop(ac);
            return true;
        }
        return false;
    }
    if (COLLISION_USER_AIR.value.load()) {
        double lateral = 0.0, limit = -1.0;
        if (p.airborne) {
            const double d = gf_distanceNm(user, lf_at(p));
            if (d <= kUserAirRangeNm && std::fabs(p.altitude - u.altitude) < kUserAirLayerFt) {
                const double bearing = gf_initialBearing(user, lf_at(p)) * kRadToDeg;
                double diff = std::fmod(ac.bearingToNext * kRadToDeg - bearing, 360.0);
                if (diff > 180.0) diff -= 360.0;
                if (diff < -180.0) diff += 360.0;
                double x = 0.0;
                if (diff >= -90.0 && diff < 0.0)
                    x = diff + 90.0;
                else if (diff < -90.0)
                    x = -(diff + 90.0);
                else if (diff > 90.0)
                    x = diff - 90.0;
                else
                    x = 90.0 - diff;
                lateral = std::cos(x * kDegToRad) * d * kFeetPerNauticalMile;
                limit = kUserAirLateralFt;
            }
        } else {
            // A newborn has no position of its own yet: its front point stands for it.
            const LatLon here = (ac.lat != 0.0 || ac.lon != 0.0) ? LatLon{ac.lat, ac.lon} : lf_at(p);
            const double d = gf_distanceNm(user, here);
            if (d <= kUserGroundRangeNm && u.altAboveGround < kUserLowFt) {
                // The smaller angle between the bearing and the heading (0..pi):
                // its sine is the lateral share on either side of the heading line.
                const double angle = std::fabs(std::remainder(gf_initialBearing(user, here) - u.heading, kTwoPi));
                lateral = std::sin(angle) * d * kFeetPerNauticalMile;
                limit = kUserGroundLateralFt;
            }
        }
        if (limit >= 0.0 && lateral <= limit) {
            ac.avoidingUser = true;
            lf_pop(ac);
            return true;
        }
    }
    if (ac.avoidingUser) {
        lf_pop(ac);
        return true;
    }
    return false;
}

}  // namespace vorn
