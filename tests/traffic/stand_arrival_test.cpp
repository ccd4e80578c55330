// Parking: the stand search where the reports stop, the drive into the stand
// and the arrival on it.
#include <algorithm>

#include <gtest/gtest.h>

#include "simlink/sim_ids.h"
#include "simlink/sim_state.h"
#include "support/ground_fixture.h"
#include "traffic/ground_movement.h"
#include "traffic/incoming_traffic.h"
#include "traffic/stand_arrival.h"

namespace vorn {
namespace {

using test::GroundTest;

class Parking : public GroundTest {
protected:
    // Index 1 holds the stand the tests expect as id 2. It is returned by reference so tests can
    // reset its options, stays and occupied mark in place.
    ParkStand& stand2() { return stands->stands_[1]; }
    // Taxiing slowly 15 m west of stand G2; its reports stop 3 m west of it.
    LiveAc& stoppingNearStand2(uint32_t id = 20001) {
        LiveAc& ac = addAircraft(id, moved(stand2().position, 270.0, 15.0));
        // A ground speed of 3 on the first point makes the aircraft count as taxiing slowly.
        ac.path.front().groundSpeed = 3;
        // The appended last point has speed 0, is marked standing and is due 1000 ticks ahead. It
        // is the stopping report that the stand search reacts to.
        ac.path.push_back(point(moved(stand2().position, 270.0, 3.0), 0, now() + 1000, true));
        return ac;
    }
    // On its way into stand G2, the given metres short of it.
    LiveAc& drivingIntoStand2(uint32_t id, double metresShort) {
        LiveAc& ac = addAircraft(id, moved(stand2().position, 270.0, metresShort));
        // Presets the state a successful search leaves, so lf_arriveAtStand can be tested without
        // lf_groundStep.
        ac.phase = LiveAcPhase::parking;
        ac.standId = 2;
        ac.standLat = stand2().position.lat;
        ac.standLon = stand2().position.lon;
        ac.standHeading = stand2().headingRad;
        ac.path.front().standing = true;
        return ac;
    }
};

TEST_F(Parking, ReportsStoppingNearAStandDriveTheAircraftIntoIt) {
    LiveAc& ac = stoppingNearStand2();
    // A single ground step both picks the stand and rebuilds the path.
    lf_groundStep(ac);
    EXPECT_EQ(ac.phase, LiveAcPhase::parking);
    EXPECT_EQ(ac.previousPhase, LiveAcPhase::taxi);
    EXPECT_EQ(ac.standId, 2u);
    EXPECT_DOUBLE_EQ(ac.bearingToNext, stand2().headingRad);
    // The path becomes the current point, a drive point on the stand and a standing stop point.
    ASSERT_EQ(ac.path.size(), 3u);
    const PathPoint& drive = ac.path[1];
    const PathPoint& stop = ac.path[2];
    EXPECT_DOUBLE_EQ(drive.lat, stand2().position.lat);
    EXPECT_DOUBLE_EQ(drive.lon, stand2().position.lon);
    EXPECT_DOUBLE_EQ(drive.groundSpeed, ac.pushSpeed);
    EXPECT_FALSE(drive.standing);
    // The aircraft starts west of the stand, so it drives east, on track 90.
    EXPECT_NEAR(drive.track, 90.0, 1e-9);
    // 15 m at 4 kt.
    EXPECT_EQ(gf_ticksSince(drive.dueTick, now()), 729);
    EXPECT_TRUE(stop.standing);
    EXPECT_EQ(stop.groundSpeed, 0);
    // The stop point follows the drive point by 50 ticks.
    EXPECT_EQ(stop.dueTick, drive.dueTick + 50);
    EXPECT_FALSE(stand2().occupied);  // not before it arrives
    // Exactly one search ran for this last point.
    EXPECT_EQ(stands->searches, 1);
}

TEST_F(Parking, TheStandSearchRunsOncePerLastPointPosition) {
    LiveAc& ac = addAircraft(20001, moved(kOrigin, 180.0, 200.0));  // no stand near
    // The second call has the same last point, so the search does not repeat, whichever flag is
    // passed.
    try2Park(ac, false);
    try2Park(ac, true);
    EXPECT_EQ(stands->searches, 1);
    // Moving the last point 10 m is a new position and allows one more search.
    ac.path.push_back(point(moved(kOrigin, 180.0, 190.0), 0, now() + 500, true));
    try2Park(ac, true);
    try2Park(ac, false);
    EXPECT_EQ(stands->searches, 2);
    // Neither search finds a stand near enough, so the aircraft keeps taxiing.
    EXPECT_EQ(ac.phase, LiveAcPhase::taxi);
}

TEST_F(Parking, TheUsersStandsAreNeverTaken) {
    struct Case {
        const char* reserved;
        bool userOnStand;
    };
    // One case blocks G2 by reservation and the other by the user's aircraft standing on it.
    for (const Case c : {Case{"G2", false}, Case{"", true}}) {
        liveTraffic.liveAircraft.clear();
        stands->reserved = c.reserved;
        // Resets the user aircraft so the previous case's position does not carry over.
        userAircraft = {};
        if (c.userOnStand) {
            userAircraft.latitude = stand2().position.lat;
            userAircraft.longitude = stand2().position.lon;
        }
        LiveAc& ac = stoppingNearStand2();
        lf_groundStep(ac);
        EXPECT_EQ(ac.phase, LiveAcPhase::taxi) << c.reserved;
        EXPECT_EQ(ac.standId, 0u);
    }
}

TEST_F(Parking, AnAircraftThatJustLeftAStandIsOnlyRetimed) {
    LiveAc& ac = stoppingNearStand2();
    // An aircraft that has just pushed back gets a new timing only, with no stand search.
    ac.previousPhase = LiveAcPhase::pushed_back;
    lf_groundStep(ac);
    EXPECT_EQ(ac.phase, LiveAcPhase::taxi);
    EXPECT_EQ(stands->searches, 0);
    ac.towed = true;  // a towed aircraft parks again
    lf_groundStep(ac);
    EXPECT_EQ(ac.phase, LiveAcPhase::parking);
}

TEST_F(Parking, ALiveAircraftParkedOnTheStandFoundGivesWay) {
    // Its reports stopped, so its made-up parked point let go of the mark.
    LiveAc& old = drivingIntoStand2(20002, 0.0);
    // This aircraft is parked on G2, but the stand's occupied mark stays unset because it never
    // went through lf_arriveAtStand.
    old.phase = LiveAcPhase::parked;
    LiveAc& ac = stoppingNearStand2();
    lf_groundStep(ac);
    EXPECT_EQ(ac.standId, 2u);
    // The newcomer takes the stand and the older aircraft is queued for removal.
    EXPECT_EQ(gf_findLiveAc(20002)->status, LiveAcStatus::removingfromsim);
}

TEST_F(Parking, WithinTwoMetresTheAircraftParksAndBeyondItTaxisOn) {
    // The values 0 and 1.99 lie inside the 2 m limit and 2.1 lies outside it.
    for (const double metres : {0.0, 1.99, 2.1}) {
        SCOPED_TRACE(metres);
        // Clears every list and mark that a parked iteration fills, so each distance starts from
        // scratch.
        liveTraffic.liveAircraft.clear();
        liveTraffic.duplicateCheckIds.clear();
        liveTraffic.idSlots.clear();
        stand2().options.clear();
        stand2().optionByAircraft.clear();
        stand2().realStays.clear();
        stand2().occupied = false;
        (void)takeEvents();
        LiveAc& ac = drivingIntoStand2(20001, metres);
        lf_arriveAtStand(ac);
        const auto events = takeEvents();
        if (metres > 2.0) {
            EXPECT_EQ(ac.phase, LiveAcPhase::taxi);
            // The aircraft falls back to taxi and remembers that it was parking.
            EXPECT_EQ(ac.previousPhase, LiveAcPhase::parking);
            EXPECT_FALSE(stand2().occupied);
            EXPECT_TRUE(events.empty());
            EXPECT_TRUE(stand2().options.empty());
            continue;
        }
        EXPECT_EQ(ac.phase, LiveAcPhase::parked);
        EXPECT_TRUE(stand2().occupied);
        EXPECT_TRUE(ac.path.front().standing);
        EXPECT_NE(ac.parkedSince, 0);
        // Parking sets throttle, flaps, engine auto shutdown and beacon lights to 0 and the logo
        // lights to 1.
        EXPECT_EQ(test::gf_eventValue(events, kClientThrottleSet), 0);
        EXPECT_EQ(test::gf_eventValue(events, kClientFlapsSet), 0);
        EXPECT_EQ(test::gf_eventValue(events, kClientEngineAutoShutdown), 0);
        EXPECT_EQ(test::gf_eventValue(events, kClientBeaconLightsSet), 0);
        EXPECT_EQ(test::gf_eventValue(events, kClientLogoLightsSet), 1);
        ASSERT_EQ(stand2().options.size(), 1u);
        // The option recorded for the stand is keyed by the aircraft's registration.
        EXPECT_EQ(stand2().options[0].key, ac.registration);
        EXPECT_EQ(liveTraffic.duplicateCheckIds.back(), 20001u);
        EXPECT_EQ(liveTraffic.idSlots.size(), 1u);
    }
}

TEST_F(Parking, NoStandOptionWithoutAnAirlineOrForACargoMismatch) {
    struct Case {
        const char* airline;
        bool cargo;
    };
    // The first case has an empty airline. The second is a cargo aircraft with an airline, which
    // does not match the stand.
    for (const Case c : {Case{"", false}, Case{"TST", true}}) {
        liveTraffic.liveAircraft.clear();
        stand2().occupied = false;
        LiveAc& ac = drivingIntoStand2(20001, 0.0);
        ac.airline = c.airline;
        ac.cargo = c.cargo;
        lf_arriveAtStand(ac);
        // The aircraft still parks. Only the stand option and its id slot are left out.
        EXPECT_EQ(ac.phase, LiveAcPhase::parked);
        EXPECT_TRUE(stand2().options.empty());
        EXPECT_TRUE(liveTraffic.idSlots.empty());
    }
}

TEST_F(Parking, AnAircraftArrivingAtAStandTakenMeanwhileIsRemovedAndTheMarkStays) {
    stand2().occupied = true;
    LiveAc& ac = drivingIntoStand2(20001, 0.0);
    lf_arriveAtStand(ac);
    EXPECT_EQ(ac.status, LiveAcStatus::removingfromsim);
    // A stand that is already taken turns the arrival into a removal request.
    EXPECT_EQ(ac.extendCount, 1);
    EXPECT_NE(ac.phase, LiveAcPhase::parked);
    EXPECT_TRUE(stand2().occupied);
    // A second removal request (the queue still runs dry) changes nothing.
    removeAircraftFromSim(ac);
    EXPECT_TRUE(stand2().occupied);
    // The removal is queued once, however often it is requested.
    EXPECT_EQ(liveTraffic.removalIds.size(), 1u);
}

TEST_F(Parking, TheRemovalOfAParkedAircraftClearsItsMark) {
    LiveAc& ac = drivingIntoStand2(20001, 0.0);
    lf_arriveAtStand(ac);
    ASSERT_TRUE(stand2().occupied);
    // Removing an aircraft that arrived properly frees the stand mark it set.
    removeAircraftFromSim(ac);
    EXPECT_FALSE(stand2().occupied);
}

}  // namespace
}  // namespace vorn
