// Leaving a stand: the push back with its turn, and the pull-out forward.
#include <numbers>
#include <cmath>

#include <gtest/gtest.h>

#include "simlink/sim_ids.h"
#include "support/ground_fixture.h"
#include "traffic/ground_movement.h"
#include "traffic/incoming_traffic.h"
#include "traffic/push_back.h"
#include "traffic/stand_arrival.h"

namespace vorn {
namespace {

using test::GroundTest;

class LeavingStand : public GroundTest {
protected:
    ParkStand& stand2() { return stands->stands_[1]; }
    // Parked on stand G2 (facing east); its reports start to leave the stand
    // toward the given bearing.
    LiveAc& leavingStand2(double reportBearingDeg, uint32_t id = 20001) {
        LiveAc& ac = addAircraft(id, stand2().position, 90.0);
        ac.phase = LiveAcPhase::parked;
        ac.previousPhase = LiveAcPhase::parking;
        ac.atStand = true;
        ac.standId = 2;
        ac.standLat = stand2().position.lat;
        ac.standLon = stand2().position.lon;
        ac.standHeading = stand2().headingRad;
        ac.path.front().standing = true;
        ac.path.push_back(point(moved(stand2().position, reportBearingDeg, 60.0), 5, now() + 1500));
        (void)takeEvents();
        return ac;
    }
    static double metres(const PathPoint& a, LatLon b) {
        return gf_distanceNm(a.lat, a.lon, b.lat, b.lon) * kMetersPerNauticalMile;
    }
    // What the per-tick stepping does when the front point is reached.
    void reachNext(LiveAc& ac) {
        ac.lat = ac.path[1].lat;
        ac.lon = ac.path[1].lon;
        ac.path.pop_front();
    }
};

TEST_F(LeavingStand, TheSideOfTheFirstReportDecidesBetweenPushBackAndPullOut) {
    struct Case {
        double bearingDeg;
        bool pullOut;
    };
    for (const Case c : {Case{90, true}, Case{10, true}, Case{170, true}, Case{0, false}, Case{190, false},
                         Case{270, false}}) {
        liveTraffic.liveAircraft.clear();
        LiveAc& ac = leavingStand2(c.bearingDeg);
        lf_groundStep(ac);
        EXPECT_EQ(ac.phase, c.pullOut ? LiveAcPhase::taxi : LiveAcPhase::pushing_back) << c.bearingDeg;
        EXPECT_EQ(ac.maxAdvanceTicks, 3000);
    }
}

TEST_F(LeavingStand, APushBackRunsStraightBackThenTurnsToTheSideTheReportShows) {
    for (const bool otherSide : {false, true}) {
        SCOPED_TRACE(otherSide);
        liveTraffic.liveAircraft.clear();
        LiveAc& ac = leavingStand2(270.0);
        lf_groundStep(ac);
        ASSERT_EQ(ac.path.size(), 4u);
        const LatLon here{ac.lat, ac.lon};
        const LatLon back = moved(here, 270.0, 2.5 * 0.02 * kMetersPerNauticalMile);
        EXPECT_NEAR(metres(ac.path[1], moved(here, 270.0, 1.25 * 0.02 * kMetersPerNauticalMile)), 0.0, 0.01);
        EXPECT_NEAR(metres(ac.path[2], back), 0.0, 0.01);
        const double side = ac.halfWingspan * kMetersPerNauticalMile;
        EXPECT_NEAR(metres(ac.path[3], moved(back, 180.0, side)), 0.0, 0.01);
        EXPECT_NEAR(metres(ac.savedTurnPoint, moved(back, 0.0, side)), 0.0, 0.01);
        // The ends of the turn come after half the straight leg and the way from the mid point.
        EXPECT_EQ(ac.path[3].dueTick, ac.savedTurnPoint.dueTick);
        EXPECT_GT(gf_ticksSince(ac.path[3].dueTick, ac.path[1].dueTick), 0);
        EXPECT_EQ(ac.pushBackStep, 2);
        const auto events = takeEvents();
        EXPECT_EQ(test::gf_eventValue(events, kClientTaxiLightsSet), 1);
        EXPECT_EQ(test::gf_eventValue(events, kClientCabinLightsSet), 0);

        // At the mid point a report has shown the side.
        reachNext(ac);
        ac.pushTurnDecided = true;
        ac.pushTurnOtherSide = otherSide;
        const PathPoint end = otherSide ? ac.savedTurnPoint : ac.path.back();
        lf_groundStep(ac);
        EXPECT_EQ(ac.pushBackStep, 1);
        ASSERT_TRUE(gf_hasCurve(ac));
        EXPECT_EQ(ac.curveTurnDeg, 90.0);
        ASSERT_EQ(ac.path.size(), 2u);
        EXPECT_NEAR(metres(ac.path[1], {end.lat, end.lon}), 0.0, 1e-6);
        LatLon at;
        double heading = 0;
        ASSERT_TRUE(gf_posOnCurve(ac.curve, 1.0, at, heading));
        EXPECT_NEAR(metres(end, at), 0.0, 0.05);
        // Pushing back the nose points against the curve: the tail swings away from
        // the report's side (a report to the right, other side, ends facing south).
        EXPECT_LT(gf_angleBetweenDeg(heading + std::numbers::pi, (otherSide ? 180.0 : 0.0) * kDegToRad), 1.0);
    }
}

TEST_F(LeavingStand, WithoutAReportShowingASideThePushBackStaysStraightThenStartsTheEngines) {
    LiveAc& ac = leavingStand2(270.0);
    lf_groundStep(ac);
    reachNext(ac);
    const PathPoint straightEnd = ac.path[1];
    lf_groundStep(ac);
    EXPECT_FALSE(gf_hasCurve(ac));
    ASSERT_EQ(ac.path.size(), 2u);
    EXPECT_DOUBLE_EQ(ac.path[1].lat, straightEnd.lat);
    EXPECT_DOUBLE_EQ(ac.path[1].lon, straightEnd.lon);
    EXPECT_EQ(ac.phase, LiveAcPhase::pushing_back);

    // At the end of the leg the queue holds a made-up standing point.
    reachNext(ac);
    PathPoint wait = ac.path.front();
    wait.standing = true;
    wait.dueTick += 300;
    ac.path.push_back(wait);
    (void)takeEvents();
    lf_groundStep(ac);
    EXPECT_EQ(ac.phase, LiveAcPhase::pushed_back);
    EXPECT_FALSE(ac.atStand);
    EXPECT_EQ(ac.pushBackEndDistance, 900.0);
    EXPECT_DOUBLE_EQ(ac.bearingToNext, ac.heading);
    const auto events = takeEvents();
    EXPECT_EQ(test::gf_eventValue(events, kClientEngineAutoStart), 0);
    EXPECT_EQ(test::gf_eventValue(events, kClientThrottleSet), 0);
    EXPECT_EQ(test::gf_eventValue(events, kClientFlapsSet), 3072);
}

TEST_F(LeavingStand, APullOutDrivesTwoHalfWingspansAheadAndLetsGoOfTheStand) {
    LiveAc& ac = leavingStand2(90.0);
    lf_groundStep(ac);
    ASSERT_EQ(ac.path.size(), 2u);
    const LatLon target = moved(stand2().position, 90.0, 2 * ac.halfWingspan * kMetersPerNauticalMile);
    EXPECT_NEAR(metres(ac.path[1], target), 0.0, 0.01);
    // 36 m at 4 kt.
    EXPECT_NEAR(gf_ticksSince(ac.path[1].dueTick, now()), 2 * 0.0097 * 360000 / 4, 1.0);
    EXPECT_EQ(ac.phase, LiveAcPhase::taxi);
    EXPECT_FALSE(ac.atStand);
    EXPECT_EQ(ac.standId, 0u);
    const auto events = takeEvents();
    EXPECT_EQ(test::gf_eventValue(events, kClientEngineAutoStart), 0);
    EXPECT_EQ(test::gf_eventValue(events, kClientBeaconLightsSet), 1);
    EXPECT_EQ(test::gf_eventValue(events, kClientFlapsSet), 3072);

    // Another aircraft parks on the stand; the first one's removal leaves its mark.
    LiveAc& next = addAircraft(20002, stand2().position);
    LiveAc& first = *gf_findLiveAc(20001);
    next.phase = LiveAcPhase::parking;
    next.standId = 2;
    next.standLat = stand2().position.lat;
    next.standLon = stand2().position.lon;
    lf_arriveAtStand(next);
    ASSERT_TRUE(stand2().occupied);
    removeAircraftFromSim(first);
    EXPECT_TRUE(stand2().occupied);
}

}  // namespace
}  // namespace vorn
