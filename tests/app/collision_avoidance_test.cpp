/*
 * Checks the collision tests that pick one aircraft to remove: angle normalisation, the airborne
 * check along an aircraft's heading line, ground traffic under a low user, and the ground
 * wing-span checks with their live and static margins. Each traffic aircraft is placed by lf_at at
 * a distance and bearing from the user, so each row's geometry can be worked out by hand.
 */
#include "app/collision_avoidance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vorn {
namespace {

constexpr double kPi = std::numbers::pi;
// Converts nautical miles to the feet that gf_destinationPoint is given in lf_at.
constexpr double kFeetPerNm = 6076.11549;

double lf_rad(double degrees) { return degrees * kPi / 180.0; }

// An aircraft at a distance (NM) and bearing (degrees) from the user aircraft.
AircraftView lf_at(const UserView& user, double distanceNm, double bearingDeg, double headingDeg, double altitudeFt,
                   bool onGround, uint32_t id = 20001) {
    AircraftView ac;
    ac.id = id;
    // The bearing is measured from the user's position, so the distance here is also the
    // aircraft's range from the user.
    ac.position = gf_destinationPoint(user.position, lf_rad(bearingDeg), distanceNm * kFeetPerNm);
    ac.headingRad = lf_rad(headingDeg);
    ac.altitudeFt = altitudeFt;
    ac.onGround = onGround;
    ac.active = true;
    return ac;
}

TEST(CollisionAvoidance, AnglesAreBroughtIntoMinusPiExcludedToPi) {
    // Each pair is an input and its expected result: -pi comes out as pi and 3pi as pi, so the
    // range keeps pi and leaves out -pi.
    const std::pair<double, double> rows[] = {
        {0.0, 0.0},          {kPi, kPi},          {-kPi, kPi},          {1.5 * kPi, -0.5 * kPi},
        {-1.5 * kPi, 0.5 * kPi}, {2 * kPi + 0.1, 0.1}, {-2 * kPi - 0.1, -0.1}, {3 * kPi, kPi},
    };
    for (const auto& [in, out] : rows) {
        SCOPED_TRACE(in);
        EXPECT_NEAR(gf_normalizedAngle(in), out, 1e-12);
    }
}

TEST(CollisionAvoidance, AirborneTrafficGivesWayWhenItsHeadingLinePassesTheUser) {
    const UserView user{LatLon{47.0, 8.0}, 5000.0, 4000.0, lf_rad(10.0)};
    struct Row {
        double distanceNm, bearingDeg, headingDeg, altitudeFt;
        bool removed;
    };
    // The user is at 5000 ft, so 5200 ft is 200 ft apart and is close enough, while 6100 ft is
    // not.
    const Row rows[] = {
        {2.0, 0.0, 180.0, 5200.0, true},    // head-on
        {2.0, 0.0, 181.0, 5200.0, true},    // 2 NM x sin(1 deg) = 212 ft off
        {2.0, 0.0, 175.0, 5200.0, false},   // 1059 ft off
        {2.0, 0.0, 270.0, 5200.0, false},   // crossing: a negative sine must not count as close
        {2.0, 0.0, 90.0, 5200.0, false},
        {2.0, 0.0, 180.0, 6100.0, false},   // 1100 ft above
        {4.5, 0.0, 180.0, 5000.0, false},   // too far
        {3.0, 350.0, 170.0, 5000.0, true},  // bearing just west of north, heading across the 0/360 line
        {1.0, 180.0, 0.0, 4500.0, true},    // from behind
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.headingDeg);
        const auto picked =
            gf_airborneCollision(user, {lf_at(user, row.distanceNm, row.bearingDeg, row.headingDeg, row.altitudeFt, false)});
        EXPECT_EQ(picked.has_value(), row.removed);
    }
}

TEST(CollisionAvoidance, LowUserClearsGroundTrafficOnItsHeadingLine) {
    const UserView low{LatLon{47.0, 8.0}, 600.0, 300.0, lf_rad(90.0)};
    // 0.5 NM east, 30 ft off the line (bearing off by 30 / 3038 rad), taxiing north, 600 ft below.
    const double offDeg = 30.0 / (0.5 * kFeetPerNm) * 180.0 / kPi;
    const AircraftView close = lf_at(low, 0.5, 90.0 + offDeg, 0.0, -1500.0, true);
    EXPECT_EQ(gf_airborneCollision(low, {close}), close.id);
    const AircraftView wide = lf_at(low, 0.5, 90.0 + 3 * offDeg, 0.0, -1500.0, true);
    EXPECT_FALSE(gf_airborneCollision(low, {wide}));
    // Only the height above ground changes here, so the height above ground alone decides whether
    // ground traffic is checked.
    UserView high = low;
    high.altAboveGroundFt = 600.0;
    EXPECT_FALSE(gf_airborneCollision(high, {close}));
    AircraftView inactive = close;
    inactive.active = false;
    EXPECT_FALSE(gf_airborneCollision(low, {inactive}));
}

TEST(CollisionAvoidance, OnTheGroundTheFirstAircraftWithinBothWingSpansGivesWay) {
    const UserView user{LatLon{47.0, 8.0}, 1400.0, 0.0, 0.0};
    const double userHalfSpan = 0.0097;  // about 18 m
    AircraftView parked = lf_at(user, 0.02, 45.0, 0.0, 1400.0, true, 20001);
    parked.halfSpanNm = 0.0097;  // (0.0194) x 1.15 = 0.0223 >= 0.02
    AircraftView second = parked;
    second.id = 20002;
    AircraftView far = lf_at(user, 0.03, 45.0, 0.0, 1400.0, true, 20003);
    far.halfSpanNm = 0.0097;
    AircraftView airborne = parked;
    airborne.onGround = false;
    airborne.id = 20004;
    // The far aircraft is outside 0.0223 NM and the airborne one is not on the ground, so parked
    // wins because it comes before second in the list.
    EXPECT_EQ(gf_groundCollisionLive(user, userHalfSpan, {far, airborne, parked, second}), 20001u);
    EXPECT_FALSE(gf_groundCollisionLive(user, userHalfSpan, {far, airborne}));
    // The static aircraft have the smaller margin: (0.0194) x 1.1 = 0.0213.
    AircraftView stat = lf_at(user, 0.0218, 45.0, 0.0, 1400.0, true, 5);
    stat.halfSpanNm = 0.0097;
    // At 0.0218 NM the live margin of 0.0223 covers it, but the static margin of 0.0213 does not.
    EXPECT_TRUE(gf_groundCollisionLive(user, userHalfSpan, {stat}));
    EXPECT_FALSE(gf_groundCollisionStatic(user, userHalfSpan, {stat}));
    // Moving it to 0.02 NM brings it inside the static margin.
    stat.position = gf_destinationPoint(user.position, lf_rad(45.0), 0.02 * kFeetPerNm);
    EXPECT_EQ(gf_groundCollisionStatic(user, userHalfSpan, {stat}), 5u);
}

}  // namespace
}  // namespace vorn
