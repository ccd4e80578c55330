// The ground step of a live aircraft: the shape of the next segment (straight,
// mid point, curve), its timing and the turn rate on it.
#include <numbers>
#include <cmath>

#include <gtest/gtest.h>

#include "core/geometry.h"
#include "support/ground_fixture.h"
#include "traffic/ground_movement.h"
#include "traffic/incoming_traffic.h"

namespace vorn {
namespace {

using test::GroundTest;

class GroundStep : public GroundTest {
protected:
    // An aircraft at the origin heading east with F there and N 300 m east,
    // due in 60 s, then a third point after a turn of the given degrees.
    LiveAc& corner(double turnDeg, double fSpeed = 15.0, double nSpeed = 15.0, uint32_t nDueTicks = 6000) {
        LiveAc& ac = addAircraft(20001, kOrigin);
        const LatLon n = moved(kOrigin, 90.0, 300.0);
        ac.path.front().groundSpeed = fSpeed;
        ac.path.push_back(point(n, nSpeed, now() + nDueTicks));
        ac.path.push_back(point(moved(n, 90.0 + turnDeg, 300.0), 15.0, now() + nDueTicks + 6000));
        ac.bearingToNext = 90.0 * kDegToRad;
        return ac;
    }
};

TEST_F(GroundStep, TheTurnAtTheNextPointShapesTheSegment) {
    struct Case {
        double turnDeg, fSpeed, nSpeed;
        uint32_t nDueTicks;
        size_t pathSize;  // after the step
        bool curve;
    };
    const Case cases[] = {
        {2.0, 15.0, 15.0, 6000, 3, false},   // straight on
        {2.0, 5.0, 20.0, 6000, 4, false},    // straight, but the speed changes: a mid point
        {60.0, 15.0, 15.0, 6000, 4, false},  // a sharp corner far ahead at taxi speed: a mid point first
        {60.0, 15.0, 15.0, 500, 2, true},    // the same corner due soon: a curve replaces it
        {60.0, 50.0, 50.0, 6000, 2, true},   // too fast for a mid point: a curve
        {30.0, 15.0, 15.0, 6000, 2, true},   // a gentle corner: a curve
        {170.0, 15.0, 15.0, 500, 3, false},  // turning back: no curve
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.turnDeg << " deg " << c.fSpeed << "/" << c.nSpeed << " kt");
        liveTraffic.liveAircraft.clear();
        LiveAc& ac = corner(c.turnDeg, c.fSpeed, c.nSpeed, c.nDueTicks);
        lf_groundStep(ac);
        EXPECT_EQ(ac.path.size(), c.pathSize);
        EXPECT_EQ(gf_hasCurve(ac), c.curve);
        if (c.curve) {
            EXPECT_NEAR(ac.curveTurnDeg, c.turnDeg, 0.5);
            EXPECT_FALSE(ac.turningToNext);
        }
    }
}

TEST_F(GroundStep, ACurveRunsFromTheAircraftOverTheCornerToTheThirdPoint) {
    LiveAc& ac = corner(45.0, 15.0, 15.0, 500);
    ac.path[2].groundSpeed = 0;
    const PathPoint third = ac.path[2];
    lf_groundStep(ac);
    ASSERT_TRUE(gf_hasCurve(ac));
    EXPECT_DOUBLE_EQ(ac.path[1].groundSpeed, 15.0);  // a third point at rest gets the mean speed
    LatLon at;
    double heading = 0;
    ASSERT_TRUE(gf_posOnCurve(ac.curve, 0.0, at, heading));
    EXPECT_NEAR(gf_distanceNm(at, {ac.lat, ac.lon}) * kMetersPerNauticalMile, 0.0, 0.01);
    EXPECT_NEAR(heading * kRadToDeg, 90.0, 0.1);
    ASSERT_TRUE(gf_posOnCurve(ac.curve, 1.0, at, heading));
    EXPECT_NEAR(gf_distanceNm(at, {third.lat, third.lon}) * kMetersPerNauticalMile, 0.0, 0.05);
    EXPECT_NEAR(heading * kRadToDeg, 135.0, 0.1);
}

TEST_F(GroundStep, AMidPointLiesHalfwayInPlaceSpeedAndTime) {
    LiveAc& ac = addAircraft(20001, kOrigin);
    ac.path.front().groundSpeed = 4;
    ac.path.push_back(point(moved(kOrigin, 0.0, 200.0), 21, now() + 1001));
    ac.path[1].altitude = 10;
    lf_insertMidPoint(ac);
    ASSERT_EQ(ac.path.size(), 3u);
    const PathPoint& mid = ac.path[1];
    EXPECT_NEAR(gf_distanceNm(mid.lat, mid.lon, kOrigin.lat, kOrigin.lon) * kMetersPerNauticalMile, 100.0, 0.1);
    EXPECT_DOUBLE_EQ(mid.groundSpeed, 12.5);
    EXPECT_DOUBLE_EQ(mid.altitude, 5.0);
    EXPECT_TRUE(mid.airborne);
    EXPECT_FALSE(mid.standing);
    EXPECT_EQ(mid.dueTick, now() + 501);
}

TEST_F(GroundStep, SpeedChangesMakeAMidPointOnlyOverAHundredMetres) {
    struct Case {
        double fSpeed, nSpeed, metres;
        bool mid;
    };
    for (const Case& c : {Case{10, 16, 120, true}, Case{10, 15, 120, false}, Case{10, 16, 90, false},
                          Case{0, 0, 500, false}, Case{0, 6, 120, true}}) {
        liveTraffic.liveAircraft.clear();
        LiveAc& ac = addAircraft(20001, kOrigin);
        ac.path.front().groundSpeed = c.fSpeed;
        ac.path.push_back(point(moved(kOrigin, 90.0, c.metres), c.nSpeed, now() + 3000));
        lf_checkSpeedChange(ac);
        EXPECT_EQ(ac.path.size(), c.mid ? 3u : 2u) << c.fSpeed << " " << c.nSpeed << " " << c.metres;
    }
}

TEST_F(GroundStep, TheNextPointIsDueAfterItsDistanceAtTheSegmentSpeed) {
    LiveAc& ac = addAircraft(20001, kOrigin);
    ac.maxAdvanceTicks = ac.maxDelayTicks = 3000;
    ac.path.front().groundSpeed = 13;
    const double nm = 0.1;
    ac.path.push_back(point(gf_destinationPoint(kOrigin, std::numbers::pi / 2, nm * kFeetPerNauticalMile), 17, now() + 3000));
    ac.bearingToNext = ac.heading;
    lf_groundStep(ac);
    // 0.1 nm at 15 kt: 2400 ticks.
    EXPECT_EQ(gf_ticksSince(ac.path[1].dueTick, now()), 2400);
    EXPECT_FALSE(ac.turningToNext);
    EXPECT_DOUBLE_EQ(ac.turnRate, ac.baseTurnRate);
}

TEST_F(GroundStep, TurnsScaleTheTurnRateByTheTimeTheSegmentLeaves) {
    // 100 m at 10 kt is 1944 ticks.
    struct Case {
        double errorDeg;
        double factor;  // turnRate / baseTurnRate
        bool wideBounds;
    };
    const double base = gf_baseTurnRateOf(static_cast<uint32_t>(SizeCategory::Large));
    const double ticks = 1944.0;
    const auto steps = [&](double deg) { return std::max(std::round(deg / base / 100.0), 1.0); };
    const double r30 = ticks / steps(30.0);
    const double r60 = ticks / steps(60.0);
    const double r120 = ticks / steps(120.0);
    const Case cases[] = {
        {30.0, 1.0 / std::min(r30 * 10.0 / 30.0, r30 * 30.0 / 100.0), false},
        {60.0, std::min(r60, 60.0 / 30.0), false},
        {120.0, std::min(r120, 3.0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.errorDeg);
        liveTraffic.liveAircraft.clear();
        LiveAc& ac = addAircraft(20001, kOrigin, 90.0 - c.errorDeg);
        ac.path.front().groundSpeed = 10;
        ac.path.push_back(point(moved(kOrigin, 90.0, 100.0), 10, now() + 1944));
        ac.bearingToNext = 90.0 * kDegToRad;
        lf_groundStep(ac);
        EXPECT_TRUE(ac.turningToNext);
        EXPECT_NEAR(ac.headingErrorDeg, c.errorDeg, 1e-6);
        EXPECT_NEAR(ac.turnRate / base, c.factor, 1e-6 * c.factor);
        EXPECT_EQ(ac.maxAdvanceTicks >= 2000, c.wideBounds);
    }
}

TEST_F(GroundStep, AHeadingErrorAcrossNorthIsTheSmallAngle) {
    LiveAc& ac = addAircraft(20001, kOrigin, 1.0);
    ac.path.front().groundSpeed = 10;
    ac.path.push_back(point(moved(kOrigin, 359.0, 100.0), 10, now() + 1944));
    ac.bearingToNext = 359.0 * kDegToRad;
    lf_groundStep(ac);
    EXPECT_NEAR(ac.headingErrorDeg, 2.0, 1e-6);
    EXPECT_FALSE(ac.turningToNext);
}

TEST_F(GroundStep, AStandingNextPointKeepsItsSpacingBehindTheFrontWithinTheBounds) {
    struct Case {
        int32_t frontDue, nextDue, extend;
        int32_t expected;  // from now
    };
    const Case cases[] = {
        {-100, 200, 0, 200},     // spacing kept
        {-100, -90, 0, 25},      // 25 ticks ahead at least
        {0, 9000, 0, 9000},      // far ahead, within the bounds
        {2000, 2100, 0, 2100},   // behind a front point due later
        {3000, 500, 0, 1500},    // held within the bounds
        {3000, 500, 1, 3025},    // not while points are made up
    };
    for (const Case& c : cases) {
        liveTraffic.liveAircraft.clear();
        LiveAc& ac = addAircraft(20001, kOrigin);
        ac.maxAdvanceTicks = ac.maxDelayTicks = 1000;
        ac.extendCount = c.extend;
        ac.path.front().dueTick = now() + c.frontDue;
        ac.path.push_back(point(kOrigin, 0, now() + c.nextDue, true));
        lf_groundTiming(ac);
        EXPECT_EQ(gf_ticksSince(ac.path[1].dueTick, now()), c.expected) << c.frontDue << " " << c.nextDue;
    }
}

TEST_F(GroundStep, ATimeBeyondThirtyTwoBitsThrows) {
    LiveAc& ac = addAircraft(20001, kOrigin);
    ac.path.front().groundSpeed = 1e-12;
    ac.path.push_back(point(moved(kOrigin, 90.0, 100.0), 1e-12, now() + 100));
    EXPECT_ANY_THROW(lf_groundStep(ac));
}

}  // namespace
}  // namespace vorn
