#include "core/geometry.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace vorn {
namespace {

constexpr double kFeetPerNm = 6076.115485564304;
constexpr double kMetresPerDegree = 111132.95;

struct PairCase {
    LatLon from;
    LatLon to;
    double distanceNm;
    double bearingDeg;  // < 0: not checked (antipodes)
};

// Expected values come from the spherical law of cosines in its atan2 form,
// an independent formula for the same sphere.
TEST(GeometryTest, DistancesAndBearings) {
    const PairCase cases[] = {
        {{0, 0}, {0, 0}, 0.0, 0.0},
        {{0, 0}, {0, 1}, 60.0, 90.0},
        {{0, 0}, {1, 0}, 60.0, 0.0},
        {{0, 0}, {0, -1}, 60.0, 270.0},
        {{0, 0}, {-1, 0}, 60.0, 180.0},
        // Across the antimeridian, both ways.
        {{0, 179.9}, {0, -179.9}, 12.0, 90.0},
        {{60, 179.5}, {60, -179.5}, 29.999714419809795, 89.56698455013482},
        {{60, -179.5}, {60, 179.5}, 29.999714419809795, 270.4330154498652},
        {{51.47, -0.4543}, {40.6413, -73.7781}, 2989.351125174364, 287.94318760808665},
        {{-33.9461, 151.1772}, {-37.0082, 174.785}, 1164.94994435951, 105.8405337117519},
        // Antipodes: the haversine term reaches 1.
        {{0, 0}, {0, 180}, 10800.0, -1},
        {{30, 20}, {-30, -160}, 10800.0, -1},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.lat << "," << c.from.lon << " -> " << c.to.lat << "," << c.to.lon);
        EXPECT_NEAR(gf_distanceNm(c.from, c.to), c.distanceNm, 1e-6);
        EXPECT_DOUBLE_EQ(gf_distanceNm(c.from.lat, c.from.lon, c.to.lat, c.to.lon), gf_distanceNm(c.from, c.to));
        if (c.bearingDeg < 0) continue;
        const double bearing = gf_initialBearing(c.from, c.to);
        EXPECT_GE(bearing, 0.0);
        EXPECT_LT(bearing, kTwoPi);
        EXPECT_NEAR(bearing * kRadToDeg, c.bearingDeg, 1e-9);
    }
}

TEST(GeometryTest, NearlyEqualPointsGiveAFiniteDistance) {
    const LatLon a{47.123456789, 8.987654321};
    const LatLon b{47.123456789, 8.987654321 + 1e-13};
    EXPECT_TRUE(std::isfinite(gf_distanceNm(a, b)));
    EXPECT_LT(gf_distanceNm(a, b), 1e-9);
}

TEST(GeometryTest, SamePlaceBelowOneHundredMillionthOfADegreeInEach) {
    struct Case {
        LatLon b;
        bool same;
    };
    const LatLon a{0.0, 0.0};
    for (const Case& c : {Case{{0.0, 0.0}, true}, {{0.5e-8, -0.5e-8}, true}, {{-0.99e-8, 0.99e-8}, true},
                          {{1e-8, 0.0}, false}, {{0.0, -1e-8}, false}, {{2e-8, 2e-8}, false}}) {
        EXPECT_EQ(gf_samePlace(a, c.b), c.same) << c.b.lat << ", " << c.b.lon;
        EXPECT_EQ(gf_samePlace(c.b, a), c.same) << c.b.lat << ", " << c.b.lon;
    }
}

struct MoveCase {
    LatLon start;
    double bearingRad;
    double distanceFt;
    LatLon expected;
};

// The latitude test only ever rules out positions that the great-circle
// distance puts beyond the reach too, also at the poles, across the date line
// and for reaches of a few metres.
TEST(GeometryTest, LatitudeTestNeverRulesOutAPositionWithinReach) {
    const LatLon origins[] = {{47.45, 8.56}, {-33.9, 151.2}, {89.99, 0.0}, {0.0, 179.9999}};
    const double reachesNm[] = {30.0 / 1852.0, 85.0 / 1852.0, 1.0, 60.0};
    int ruledOut = 0;
    for (const LatLon& o : origins)
        for (const double reach : reachesNm)
            for (int k = -40; k <= 40; ++k) {
                const double dLat = k * reach / 20.0 / kNmPerDegreeLat;
                for (const double dLon : {0.0, 0.0001, 0.5, -179.9}) {
                    const LatLon p{std::clamp(o.lat + dLat, -90.0, 90.0), o.lon + dLon};
                    if (!gf_beyondByLatitude(o, p, reach)) continue;
                    ++ruledOut;
                    EXPECT_GT(gf_distanceNm(o, p), reach) << o.lat << " " << p.lat << " " << p.lon;
                }
            }
    EXPECT_GT(ruledOut, 0);
    // Exactly one degree apart along a meridian: 60 nm.
    EXPECT_TRUE(gf_beyondByLatitude({10.0, 5.0}, {11.0, 5.0}, 59.99));
    EXPECT_FALSE(gf_beyondByLatitude({10.0, 5.0}, {11.0, 5.0}, 60.0));
}

TEST(GeometryTest, DestinationPoints) {
    const MoveCase cases[] = {
        {{0, 0}, 0.0, kFeetPerNm, {1.0 / 60, 0}},
        {{0, 0}, kTwoPi / 4, 60 * kFeetPerNm, {0, 1}},
        {{0, 0}, kTwoPi / 2, 30 * kFeetPerNm, {-0.5, 0}},
        // East over the antimeridian lands on the western side.
        {{0, 179.9}, kTwoPi / 4, 20 * kFeetPerNm, {0, 179.9 + 20.0 / 60 - 360}},
        // and west over it on the eastern side.
        {{0, -179.9}, 3 * kTwoPi / 4, 20 * kFeetPerNm, {0, -179.9 - 20.0 / 60 + 360}},
        {{47, 8}, 1.0, 0.0, {47, 8}},
    };
    for (const MoveCase& c : cases) {
        const LatLon p = gf_destinationPoint(c.start, c.bearingRad, c.distanceFt);
        EXPECT_NEAR(p.lat, c.expected.lat, 1e-9) << c.start.lat << "," << c.start.lon;
        EXPECT_NEAR(p.lon, c.expected.lon, 1e-9) << c.start.lat << "," << c.start.lon;
    }
}

TEST(GeometryTest, DestinationAgreesWithDistanceAndBearing) {
    const LatLon start{59.5, 179.8};
    const double bearing = 1.2;
    const LatLon end = gf_destinationPoint(start, bearing, 25 * kFeetPerNm);
    EXPECT_LT(end.lon, 0.0);
    EXPECT_NEAR(gf_distanceNm(start, end), 25.0, 1e-6);
    EXPECT_NEAR(gf_initialBearing(start, end), bearing, 1e-9);
    // Over the pole: the latitude stays within range.
    const LatLon overPole = gf_destinationPoint({89.9, 0}, 0.0, 30 * kFeetPerNm);
    EXPECT_LE(overPole.lat, 90.0);
    EXPECT_NEAR(std::abs(overPole.lon), 180.0, 1e-9);
}

GroundCurve curve(double controlEast, double controlNorth, double endNorth, double endEast) {
    return GroundCurve{47.0, 8.0, 10.0, endNorth, endEast, 20.0, controlEast, controlNorth};
}

TEST(GeometryTest, PositionsOnACurve) {
    // A right turn: north first, then east.
    const GroundCurve turn = curve(0, 50, 50, 50);
    LatLon p;
    double heading = -1;

    ASSERT_TRUE(gf_posOnCurve(turn, 10.0, p, heading));
    EXPECT_DOUBLE_EQ(p.lat, 47.0);
    EXPECT_DOUBLE_EQ(p.lon, 8.0);
    EXPECT_NEAR(heading, 0.0, 1e-12);

    ASSERT_TRUE(gf_posOnCurve(turn, 20.0, p, heading));
    EXPECT_NEAR(p.lat, 47.0 + 50 / kMetresPerDegree, 1e-12);
    EXPECT_NEAR(p.lon, 8.0 + 50 / (kMetresPerDegree * std::cos(47.0 * kDegToRad)), 1e-12);
    EXPECT_NEAR(heading, kTwoPi / 4, 1e-12);

    // Half way: offsets 2(1-u)u*P1 + u^2*P2 = (12.5 east, 37.5 north), heading 45 degrees.
    ASSERT_TRUE(gf_posOnCurve(turn, 15.0, p, heading));
    EXPECT_NEAR(p.lat, 47.0 + 37.5 / kMetresPerDegree, 1e-12);
    EXPECT_NEAR(p.lon, 8.0 + 12.5 / (kMetresPerDegree * std::cos(47.0 * kDegToRad)), 1e-12);
    EXPECT_NEAR(heading, kTwoPi / 8, 1e-12);

    // A start towards the west gives a heading in [0, 2 pi), not a negative one.
    ASSERT_TRUE(gf_posOnCurve(curve(-10, 0, 20, -20), 10.0, p, heading));
    EXPECT_NEAR(heading, 3 * kTwoPi / 4, 1e-12);
}

TEST(GeometryTest, NoPositionLeavesTheOutputsUntouched) {
    const struct {
        GroundCurve curve;
        double t;
    } cases[] = {
        {curve(NAN, 50, 50, 50), 15.0},
        {curve(0, NAN, 50, 50), 15.0},
        {curve(0, 50, 50, 50), 9.999},
        {curve(0, 50, 50, 50), 20.001},
        {curve(0, 50, 50, 50), NAN},
        {GroundCurve{47.0, 8.0, 10.0, 50, 50, 10.0, 0, 50}, 10.0},  // t0 == t1
        {GroundCurve{47.0, 8.0, 20.0, 50, 50, 10.0, 0, 50}, 15.0},  // t1 < t0
    };
    for (const auto& c : cases) {
        LatLon p{1.5, 2.5};
        double heading = 3.5;
        EXPECT_FALSE(gf_posOnCurve(c.curve, c.t, p, heading)) << c.t;
        EXPECT_EQ(p.lat, 1.5);
        EXPECT_EQ(p.lon, 2.5);
        EXPECT_EQ(heading, 3.5);
    }
}

}  // namespace
}  // namespace vorn
