// Conflicts between aircraft (ghosts, duplicates, stands, neighbours), the
// parked-time and park limits, the stand bookkeeping, and the placing and
// flushing of static parked aircraft, in the harness.
#include <atomic>
#include <cmath>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "airports/park_stands.h"
#include "core/settings.h"
#include "core/time_text.h"
#include "core/traffic_time.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_state.h"
#include "support/traffic_harness.h"
#include "traffic/adding_path.h"
#include "traffic/conflicts.h"
#include "traffic/incoming_traffic.h"
#include "traffic/live_aircraft.h"
#include "traffic/live_traffic.h"
#include "traffic/stand_bookkeeping.h"
#include "traffic/static_parking.h"
#include "traffic/steady_time.h"
#include "trajectory.h"

namespace vorn {
namespace {

using test::TrafficHarness;

// Every aircraft added by lf_addLive starts here, and each test builds its park airport around
// this point.
const LatLon kCentre{47.0, 8.0};
// Monday 14 December 2026, 00:45 UTC: weekday 1, half hour 1.
constexpr double kMondayHalfPastMidnight = 1797209100.0;

// Freezes the traffic's "now" at a time of the week.
class TrafficTimeAt {
public:
    // Sets professionalEdition along with the frozen time, and the destructor puts both back to
    // false and 0, so no later test sees this test's time.
    explicit TrafficTimeAt(double seconds) {
        professionalEdition.store(true);
        trafficTime.store(seconds);
    }
    ~TrafficTimeAt() {
        professionalEdition.store(false);
        trafficTime.store(0.0);
    }
};

// Appends an aircraft to liveTraffic.liveAircraft at kCentre and returns a reference to it. If
// standId names a stand, that stand's position is copied into standLat and standLon; otherwise
// they stay at their defaults.
LiveAc& lf_addLive(uint32_t id, const std::string& callsign, LiveAcStatus status, LiveAcPhase phase,
                   uint32_t standId = 0, const std::string& type = "A320") {
    TrafficRecord r;
    r.id = id;
    r.callsign = callsign;
    r.workCallsign = callsign;
    r.type = type;
    r.lat = kCentre.lat;
    r.lon = kCentre.lon;
    AircraftData data(r);
    data.id = id;
    LiveAc& ac = liveTraffic.liveAircraft.emplace_back(r.point(), std::move(data), 0.0);
    ac.status = status;
    ac.phase = phase;
    ac.standId = standId;
    // A buffered aircraft has no simulator object (0). Any other status gets id % 1000 + 100, so
    // 41001 becomes 101.
    ac.objectId = status == LiveAcStatus::buffer ? 0 : id % 1000 + 100;
    ac.lat = r.lat;
    ac.lon = r.lon;
    if (const ParkStand* s = gf_standById(standId)) {
        ac.standLat = s->position.lat;
        ac.standLon = s->position.lon;
    }
    return ac;
}

// Places a static aircraft on its stand's position, or at 0,0 if the stand id names no stand. Only
// an active one gets an object id, id + 600, so id 42 gets 642, the id the flush test expects in
// removalIds.
StaticAc& lf_addStatic(uint32_t id, const std::string& callsign, uint32_t standId, LiveAcStatus status,
                       const std::string& wcs = "", const std::string& wcs2 = "", const std::string& reg = "") {
    TrafficRecord r;
    r.callsign = callsign;
    r.workCallsign = wcs;
    r.workCallsign2 = wcs2;
    r.registration = reg;
    r.type = "A320";
    AircraftData data(r);
    data.id = id;
    const ParkStand* s = gf_standById(standId);
    StaticAc& ac = liveTraffic.staticAircraft.emplace_back(std::move(data), standId, s ? s->position.lat : 0.0,
                                                           s ? s->position.lon : 0.0, 1.0, false);
    ac.status = status;
    ac.objectId = status == LiveAcStatus::active ? id + 600 : 0;
    return ac;
}

// The aircraft must exist: the lookup result is dereferenced without a check.
LiveAc& lf_live(uint32_t id) { return *gf_findLiveAc(id); }

// A candidate named by its first callsign, parked for three half hours.
StaticCandidate lf_candidate(uint32_t standId, const std::string& callsign1, const std::string& airline = "DLH") {
    StaticCandidate c;
    c.standId = standId;
    c.airline = airline;
    c.type = "A320";
    c.callsign1 = callsign1;
    // Three half hours before Monday's half hour 1 is Sunday's 46: 1 to 0, 0 to Sunday 47, 47 to
    // 46. The placement test expects that slot.
    c.halfHoursParked = 3;
    c.selector = true;
    return c;
}

// Each test runs once with the fake park airport and once with the airports side's own.
class Parking : public ::testing::TestWithParam<test::ParkKind> {
protected:
    Parking() : h(kCentre) {
        h.park = test::gf_makeParkAirport(GetParam(), kCentre, 0.0);
        // The user stands 0.0054° south of the centre, about 0.32 nm at 60 nm per degree. The
        // harness user is copied into userAircraft so the code under test sees the same position.
        h.sim.user.latitude = kCentre.lat - 0.0054;
        userAircraft = h.sim.user;
        trafficTick.store(10000);
    }
    // The stand must exist: ids 1 to 6 are used through this helper, and 99 only goes through
    // gf_standById directly.
    ParkStand& stand(uint32_t id) { return *gf_standById(id); }
    TrafficHarness h;
};

// ---- ghosts and duplicates ---------------------------------------------------------

INSTANTIATE_TEST_SUITE_P(ParkAirports, Parking, ::testing::Values(test::ParkKind::fake, test::ParkKind::airports),
                         test::gf_parkKindName);

// Switching the nav lights while parked reaches exactly the active static
// aircraft and the active live aircraft that are parked, both ways.
TEST_P(Parking, NavLightsWhileParkedReachTheActiveStaticAndParkedLiveAircraft) {
    // Only the first aircraft counts. The others are taxiing, pushing back, still adding or
    // already leaving, and so are left out.
    lf_addLive(41001, "PARKED", LiveAcStatus::active, LiveAcPhase::parked, 1);
    lf_addLive(41002, "TAXI", LiveAcStatus::active, LiveAcPhase::taxi);
    lf_addLive(41003, "PUSH", LiveAcStatus::active, LiveAcPhase::pushing_back, 2);
    lf_addLive(41004, "ADDING", LiveAcStatus::adding2sim, LiveAcPhase::parked, 3);
    lf_addLive(41005, "LEAVING", LiveAcStatus::removingfromsim, LiveAcPhase::parked, 4);
    // Only the active static aircraft counts; the one still adding does not.
    lf_addStatic(41006, "S5*", 5, LiveAcStatus::active);
    lf_addStatic(41007, "S6*", 6, LiveAcStatus::adding2sim);
    // These are object ids, not aircraft ids: 41001 maps to 101 and static 41006 maps to 41606.
    const std::set<uint32_t> expected{lf_live(41001).objectId, liveTraffic.staticAircraft[0].objectId};
    // Both values are checked, and the events are cleared each round, so each round counts only
    // the events it queued itself.
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        NAV_LIGHTS_WHILE_PARKED.value.store(on);
        h.sim.clientEvents.clear();
        gf_queueParkedNavLights(NAV_LIGHTS_WHILE_PARKED.value.load());
        h.sim.frame(h.tick());
        // A multiset, so an event sent twice to one aircraft fails the comparison.
        std::multiset<uint32_t> reached;
        for (const ClientEventRequest& e : h.sim.clientEvents) {
            ASSERT_EQ(e.eventId, kClientNavLightsSet);
            EXPECT_EQ(e.value, on ? 1u : 0u);
            reached.insert(e.objectId);
        }
        EXPECT_EQ(reached, std::multiset<uint32_t>(expected.begin(), expected.end()));
    }
    // The setting is global, so it is put back to its default.
    NAV_LIGHTS_WHILE_PARKED.value.store(NAV_LIGHTS_WHILE_PARKED.defaultValue);
}

TEST_P(Parking, DuplicatesOfStaticAircraftBySameRegistrationOrCoupledCallsign) {
    struct Case {
        const char* what;
        const char* callsign;
        const char* workCallsign2;
        const char* registration;
        bool removed;
    };
    const Case cases[] = {
        {"same registration", "XYZ1", "", "DAIBL", true},
        {"same callsign", "AB12", "", "", true},
        {"its second callsign", "AB13", "", "", true},
        {"the ghost of its callsign", "AB12_", "", "", true},
        {"coupled through the newcomer's second callsign", "ZZ99", "AB13", "", true},
        {"nothing alike", "ZZ98", "", "DAIBX", false},
    };
    // The static aircraft has callsign AB12*, work callsigns AB12 and AB13, and registration
    // DAIBL. Each case checks whether the new live aircraft matches it.
    for (const Case& c : cases) {
        StaticAc& st = lf_addStatic(7, "AB12*", 2, LiveAcStatus::active, "AB12", "AB13", "DAIBL");
        LiveAc& ac = lf_addLive(40500, c.callsign, LiveAcStatus::active, LiveAcPhase::taxi);
        ac.registration = c.registration;
        ac.workCallsign2 = c.workCallsign2;
        gf_removeSameRegOrCallsign(ac, true);
        EXPECT_EQ(st.status == LiveAcStatus::removingfromsim, c.removed) << c.what;
        // All three lists are cleared, so the next case starts with no leftover aircraft or
        // removals.
        liveTraffic.staticAircraft.clear();
        liveTraffic.liveAircraft.clear();
        liveTraffic.removalIds.clear();
    }
    // The one-second check runs through its id once.
    StaticAc& st = lf_addStatic(8, "AB12*", 2, LiveAcStatus::active, "AB12", "AB13");
    lf_addLive(40501, "AB12", LiveAcStatus::active, LiveAcPhase::taxi);
    liveTraffic.duplicateCheckIds.push_back(40501);
    // The queue holds only 40501, so the taken id is dereferenced unchecked.
    gf_checkDuplicatesOf(*gf_takeDuplicateCheckId());
    EXPECT_TRUE(lf_live(40501).coupledSearched);
    EXPECT_EQ(st.status, LiveAcStatus::removingfromsim);
}

TEST_P(Parking, YieldStandBySixRules) {
    struct Case {
        const char* what;
        const char* owner;
        LiveAcPhase phase;
        bool keepParked;
        const char* newcomer;
        bool result;
        bool ownerRemoved;
    };
    // result: whether the newcomer may take stand 3. ownerRemoved: whether the owner is sent out.
    // A taxiing owner yields the stand but stays, because it is no longer on the stand.
    const Case cases[] = {
        {"same callsign", "AB123", LiveAcPhase::parked, false, "AB123", true, true},
        {"the newcomer is the owner's ghost", "AB123", LiveAcPhase::parked, false, "AB123_", false, false},
        {"the owner is the newcomer's ghost", "AB123_", LiveAcPhase::parked, false, "AB123", true, true},
        {"the owner is some ghost", "XY1_", LiveAcPhase::pushed_back, false, "AB1", true, true},
        {"the newcomer is some ghost", "XY1", LiveAcPhase::parked, false, "AB1_", false, false},
        {"the owner is kept parked", "XY1", LiveAcPhase::parked, true, "AB1", false, false},
        {"another live aircraft", "XY1", LiveAcPhase::pushing_back, false, "AB1", true, true},
        {"the owner taxis", "XY1", LiveAcPhase::taxi, false, "AB1", true, false},
    };
    // The owner always sits on stand 3, the stand the newcomer asks for.
    for (const Case& c : cases) {
        LiveAc& o = lf_addLive(40600, c.owner, LiveAcStatus::active, c.phase, 3);
        o.keepParked = c.keepParked;
        EXPECT_EQ(gf_yieldStand(3, c.newcomer), c.result) << c.what;
        EXPECT_EQ(lf_live(40600).status == LiveAcStatus::removingfromsim, c.ownerRemoved) << c.what;
        liveTraffic.liveAircraft.clear();
        liveTraffic.removalIds.clear();
    }
    EXPECT_TRUE(gf_yieldStand(3, "AB1"));  // nobody there
    lf_addLive(40601, "XY1", LiveAcStatus::adding2sim, LiveAcPhase::parked, 3);
    EXPECT_TRUE(gf_yieldStand(3, "AB1"));  // not active yet
}

TEST_P(Parking, NeighboursAndStaticAircraftInTheWay) {
    // A parked A388 on a stand 67 m from the target touches another A388.
    LiveAc& o = lf_addLive(40700, "BIG1", LiveAcStatus::active, LiveAcPhase::parked, 2, "A388");
    LiveAc& arriving = lf_addLive(40701, "BIG2", LiveAcStatus::active, LiveAcPhase::parking, 0, "A388");
    // The first argument is the stand of the possible collider, stand 2. The arriving aircraft's
    // target is stand 1.
    lf_removeAdjacentCollider(2, arriving, stand(1));
    EXPECT_EQ(o.status, LiveAcStatus::removingfromsim);
    LiveAc& small = lf_addLive(40702, "SMALL", LiveAcStatus::active, LiveAcPhase::parked, 3, "C172");
    LiveAc& arriving2 = lf_addLive(40703, "SMALL2", LiveAcStatus::active, LiveAcPhase::parking, 0, "C172");
    // Two C172s on stands 3 and 4 leave each other in place.
    lf_removeAdjacentCollider(3, arriving2, stand(4));
    EXPECT_EQ(small.status, LiveAcStatus::active);

    // A static aircraft where a live one taxis is removed; one of the same callsign is not.
    StaticAc& st = lf_addStatic(9, "TAX1", 5, LiveAcStatus::active);
    StaticAc& other = lf_addStatic(10, "OTHER*", 5, LiveAcStatus::active);
    LiveAc& taxiing = lf_addLive(40704, "TAX1", LiveAcStatus::active, LiveAcPhase::taxi);
    taxiing.lat = stand(5).position.lat;
    taxiing.lon = stand(5).position.lon;
    gf_collisionAvoidanceWithStatic(taxiing.id);
    EXPECT_EQ(st.status, LiveAcStatus::active);
    EXPECT_EQ(other.status, LiveAcStatus::removingfromsim);
    // The check records the position it was made at.
    EXPECT_EQ(taxiing.lastCheckLat, taxiing.lat);
}

// The user's reserved stand is cleared for the user; a name that names no
// stand removes nothing.
TEST_P(Parking, AircraftAtTheUsersStand) {
    StaticAc& st = lf_addStatic(11, "STA*", 4, LiveAcStatus::active);
    LiveAc& live = lf_addLive(40800, "LIVE1", LiveAcStatus::active, LiveAcPhase::parked, 4);
    LiveAc& noStand = lf_addLive(40801, "LIVE2", LiveAcStatus::active, LiveAcPhase::parked, 0);
    // NOSUCH names no stand, so nothing is removed.
    h.park->setReserved("NOSUCH");
    gf_removeAircraftAtStand();
    EXPECT_EQ(st.status, LiveAcStatus::active);
    EXPECT_EQ(noStand.status, LiveAcStatus::active);
    // An empty name removes nothing either.
    h.park->setReserved("");
    gf_removeAircraftAtStand();
    EXPECT_EQ(noStand.status, LiveAcStatus::active);
    // A4 names stand 4. Each call removes one aircraft there, the static one first and the live
    // one on the next call.
    h.park->setReserved("A4");
    gf_removeAircraftAtStand();
    EXPECT_EQ(st.status, LiveAcStatus::removingfromsim);
    EXPECT_EQ(live.status, LiveAcStatus::active);
    gf_removeAircraftAtStand();
    EXPECT_EQ(live.status, LiveAcStatus::removingfromsim);
}

// ---- parked limits -------------------------------------------------------------------

TEST_P(Parking, ParkedTimeLimits) {
    struct Case {
        const char* type;
        int64_t minutes;
        bool initialLoadOnly;
        bool removed;
    };
    // The A320 limit lies between 89 and 91 minutes, the B744 limit between 179 and 181. With
    // INITIAL_LOAD_ONLY on, even 500 minutes removes nothing.
    const Case cases[] = {{"A320", 89, false, false},  {"A320", 91, false, true},  {"B744", 179, false, false},
                          {"B744", 181, false, true},  {"A320", 500, true, false}, {"B744", 500, true, false}};
    const int64_t now = gf_steadyNow();
    for (const Case& c : cases) {
        INITIAL_LOAD_ONLY.value.store(c.initialLoadOnly);
        LiveAc& ac = lf_addLive(40900, "PARK1", LiveAcStatus::active, LiveAcPhase::parked, 1, c.type);
        // Parked time is set back in steady units: minutes times kSteadyUnitsPerMinute before now.
        ac.parkedSince = now - c.minutes * kSteadyUnitsPerMinute;
        gf_removeLongParkedLive();
        const std::string what = fmt::format("{} {} min{}", c.type, c.minutes, c.initialLoadOnly ? " initial" : "");
        EXPECT_EQ(ac.status == LiveAcStatus::removingfromsim, c.removed) << what;
        // Each call rebuilds parkedLiveList, so a kept aircraft appears once with its minutes and
        // a removed one is absent.
        ASSERT_EQ(parkedLiveList.size(), c.removed ? 0u : 1u) << what;
        if (!c.removed) {
            EXPECT_EQ(parkedLiveList[0].minutes, c.minutes) << what;
        }
        liveTraffic.liveAircraft.clear();
    }
    // The global setting is restored before the kept-parked part.
    INITIAL_LOAD_ONLY.value.store(false);
    // Kept parked: listed with 0 minutes, never removed; the list ascends.
    LiveAc& kept = lf_addLive(40901, "KEPT", LiveAcStatus::active, LiveAcPhase::parked, 1);
    kept.keepParked = true;
    kept.parkedSince = now - 1000 * kSteadyUnitsPerMinute;
    lf_addLive(40902, "P30", LiveAcStatus::active, LiveAcPhase::parked, 2).parkedSince = now - 30 * kSteadyUnitsPerMinute;
    lf_addLive(40903, "P10", LiveAcStatus::active, LiveAcPhase::parked, 3).parkedSince = now - 10 * kSteadyUnitsPerMinute;
    gf_removeLongParkedLive();
    ASSERT_EQ(parkedLiveList.size(), 3u);
    // The list is sorted by minutes: KEPT is listed with 0 despite its 1000, then 10, then 30.
    EXPECT_EQ(parkedLiveList[0].callsign, "KEPT");
    EXPECT_EQ(parkedLiveList[1].callsign, "P10");
    EXPECT_EQ(parkedLiveList[2].callsign, "P30");
    EXPECT_EQ(kept.status, LiveAcStatus::active);
}

TEST_P(Parking, TheLongestParkedActiveLiveAircraftAreRemovedFirst) {
    const int64_t now = gf_steadyNow();
    const struct {
        uint32_t id;
        LiveAcStatus status;
        LiveAcPhase phase;
        int64_t minutes;
    } aircraft[] = {
        {41600, LiveAcStatus::active, LiveAcPhase::parked, 30},
        {41601, LiveAcStatus::active, LiveAcPhase::parked, 120},
        {41602, LiveAcStatus::active, LiveAcPhase::taxi, 500},             // not parked
        {41603, LiveAcStatus::removingfromsim, LiveAcPhase::parked, 900},  // on its way out
        {41604, LiveAcStatus::active, LiveAcPhase::parked, 60},
        {41605, LiveAcStatus::active, LiveAcPhase::parked, 10},
    };
    for (const auto& a : aircraft)
        lf_addLive(a.id, fmt::format("L{}", a.id), a.status, a.phase, 1).parkedSince =
            now - a.minutes * kSteadyUnitsPerMinute;
    // Counts only aircraft that were active at the start, so 41603, which was already leaving,
    // never shows up.
    const auto removed = [&] {
        std::set<uint32_t> ids;
        for (const auto& a : aircraft)
            if (a.status == LiveAcStatus::active && lf_live(a.id).status == LiveAcStatus::removingfromsim)
                ids.insert(a.id);
        return ids;
    };
    // Of the parked active aircraft, those with 120 and 60 minutes are the two longest. The
    // taxiing one with 500 and the leaving one with 900 are skipped.
    gf_removeLongestParkedLive(2);
    EXPECT_EQ(removed(), (std::set<uint32_t>{41601, 41604}));
    // More than are parked: the others go, nothing else.
    gf_removeLongestParkedLive(10);
    EXPECT_EQ(removed(), (std::set<uint32_t>{41600, 41601, 41604, 41605}));
    // Asking for none must not fail.
    gf_removeLongestParkedLive(0);
}

TEST_P(Parking, ParkMaximumOfTen) {
    h.park->setMaxParked(10);
    const int64_t now = gf_steadyNow();
    // Aircraft 6 has 500 minutes; the others have between 100 and 109, so it is the longest
    // parked.
    for (uint32_t i = 0; i < 10; ++i)
        lf_addLive(41000 + i, fmt::format("P{}", i), LiveAcStatus::active, LiveAcPhase::parked, 1).parkedSince =
            now - (i == 6 ? 500 : 100 + i) * kSteadyUnitsPerMinute;
    gf_enforceMaxPark(0);  // 10 of 10: nothing
    for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(lf_live(41000 + i).status, LiveAcStatus::active);
    gf_enforceMaxPark(1);  // a newborn parks: the longest parked goes
    for (uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(lf_live(41000 + i).status == LiveAcStatus::removingfromsim, i == 6) << i;

    // With static aircraft over the maximum the one parked earliest in the week goes.
    liveTraffic.liveAircraft.clear();
    for (uint32_t i = 0; i < 9; ++i)
        lf_addLive(41100 + i, fmt::format("Q{}", i), LiveAcStatus::active, LiveAcPhase::parked, 1).parkedSince = now;
    StaticAc& late = lf_addStatic(20, "S20*", 2, LiveAcStatus::active);
    StaticAc& early = lf_addStatic(21, "S21*", 3, LiveAcStatus::active);
    late.parkedSlot = static_cast<uint64_t>(gf_packWeekdayAndHalfHour(2, 3));
    early.parkedSlot = static_cast<uint64_t>(gf_packWeekdayAndHalfHour(1, 40));
    // Here a static aircraft goes before any live one. Slot (1, 40) comes earlier in the week than
    // (2, 3), so only the early one is removed.
    gf_enforceMaxPark(1);  // 9 + 1 live, 2 static: 12 > 10
    EXPECT_EQ(early.status, LiveAcStatus::removingfromsim);
    EXPECT_EQ(late.status, LiveAcStatus::active);
    for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(lf_live(41100 + i).status, LiveAcStatus::active);
    // Below 1 the limit is off.
    h.park->setMaxParked(0);
    gf_enforceMaxPark(100);
    EXPECT_EQ(late.status, LiveAcStatus::active);
}

TEST_P(Parking, ParkedAverageAcrossTheWeeksEnd) {
    const TrafficTimeAt monday(kMondayHalfPastMidnight);
    // The frozen time must fall in Monday's half hour 1.
    ASSERT_EQ(gf_weekdayAndHalfHour(), gf_packWeekdayAndHalfHour(1, 1));
    LiveAc& sunday = lf_addLive(41200, "SUN", LiveAcStatus::active, LiveAcPhase::parked, 1);
    sunday.parkedSlot = static_cast<uint64_t>(gf_packWeekdayAndHalfHour(7, 47));  // 2 half hours ago
    LiveAc& friday = lf_addLive(41201, "FRI", LiveAcStatus::active, LiveAcPhase::parked, 2);
    friday.parkedSlot = static_cast<uint64_t>(gf_packWeekdayAndHalfHour(5, 1));  // 3 days ago: 144
    EXPECT_EQ(gf_countParkedLive(true), 2);
    // Half hours parked are 2 and 144, so 146 / 2 aircraft = 73 half hours = 36.5 hours. Half an
    // hour is added, giving 37.
    EXPECT_DOUBLE_EQ(parkedLiveAverageHours, (2.0 + 144.0) / 4.0 + 0.5);
    // The half hours already parked of a static candidate go back over the week's end.
    EXPECT_EQ(gf_slotsBefore(gf_packWeekdayAndHalfHour(1, 1), 3), gf_packWeekdayAndHalfHour(7, 46));
    // A whole week, 7 × 48 = 336 half hours, more lands on the same slot.
    EXPECT_EQ(gf_slotsBefore(gf_packWeekdayAndHalfHour(1, 1), 336 + 3), gf_packWeekdayAndHalfHour(7, 46));
    // Zero half hours back returns the slot unchanged.
    EXPECT_EQ(gf_slotsBefore(gf_packWeekdayAndHalfHour(3, 10), 0), gf_packWeekdayAndHalfHour(3, 10));
}

// ---- stand bookkeeping ---------------------------------------------------------------

TEST_P(Parking, MakingWayAtAStand) {
    // Stand 2 is next to stand 3, so the A388 on 3 is a neighbour of the newcomer's stand.
    stand(2).adjacent = {3};
    // Queued on the stand: withdrawn; sent: removed after it appears; active: removed.
    LiveAc& queued = lf_addLive(41300, "Q1", LiveAcStatus::adding2sim, LiveAcPhase::parked, 2);
    // A creation request still pending marks the live aircraft as queued. The second live aircraft
    // has no request, so it counts as sent.
    CreateAcRequest request;
    request.key = 41300;
    liveTraffic.pendingLiveCreations.push_back(request);
    LiveAc& sent = lf_addLive(41301, "S1", LiveAcStatus::adding2sim, LiveAcPhase::parked, 2);
    lf_addStatic(30, "ST*", 2, LiveAcStatus::adding2sim);
    CreateAcRequest staticRequest;
    staticRequest.key = 30;
    liveTraffic.pendingStaticCreations.push_back(staticRequest);
    LiveAc& neighbour = lf_addLive(41302, "N1", LiveAcStatus::active, LiveAcPhase::parked, 3, "A388");
    LiveAc& newcomer = lf_addLive(41303, "NEW1", LiveAcStatus::buffer, LiveAcPhase::birth, 0, "A388");
    newcomer.standLat = stand(2).position.lat;
    newcomer.standLon = stand(2).position.lon;
    // The newcomer is still in the buffer and aims at stand 2's position.
    lf_makeWayAtStand(newcomer, stand(2));
    EXPECT_TRUE(queued.eraseWithdrawn);
    EXPECT_TRUE(sent.removeWhenActive);
    EXPECT_TRUE(liveTraffic.staticAircraft.empty());  // withdrawn and erased
    EXPECT_TRUE(liveTraffic.pendingStaticCreations.empty());
    EXPECT_EQ(neighbour.status, LiveAcStatus::removingfromsim);  // wings too close
    EXPECT_EQ(lf_makeWayText("A2", "S1", "live", true, "NEW1", "DAIBL"),
              "A2      : S1       live makes way for the same live version NEW1 DAIBL");
}

TEST_P(Parking, CargoAttributeAndStandOptions) {
    // The stand is marked cargo. The aircraft is cargo, but its standCargo is false, so the stand
    // loses the mark and records the change.
    stand(1).cargo = true;
    LiveAc& ac = lf_addLive(41400, "FDX1", LiveAcStatus::active, LiveAcPhase::parked, 1);
    ac.cargo = true;
    ac.standCargo = false;
    lf_clearStandCargo(ac);
    EXPECT_FALSE(stand(1).cargo);
    EXPECT_TRUE(stand(1).cargoChanged);

    const int64_t mon10 = gf_packWeekdayAndHalfHour(1, 10);
    const int64_t mon11 = gf_packWeekdayAndHalfHour(1, 11);
    // The registration is the option key.
    ac.registration = "NCARGO";
    EXPECT_TRUE(lt_addStandOption(1, ac, mon10, false, kSoftOption));
    ASSERT_EQ(stand(1).options.size(), 1u);
    EXPECT_EQ(stand(1).options[0].key, "NCARGO");
    // The slots are a bitmask with one bit per half hour of the day, so half hour 10 is bit 10.
    EXPECT_EQ(stand(1).options[0].slots, uint64_t{1} << 10);
    EXPECT_EQ(stand(1).optionByAircraft.count(41400), 1u);
    EXPECT_TRUE(lt_addStandOption(1, ac, mon11, false, kSoftOption));  // the soft option gets the half hour
    EXPECT_EQ(stand(1).options[0].slots, (uint64_t{1} << 10) | (uint64_t{1} << 11));
    // A real option without the half hour: nothing recorded.
    stand(1).options[0].kind = kRealOption;
    // A real option does not take half hour 12, so the call records nothing and returns false.
    EXPECT_FALSE(lt_addStandOption(1, ac, gf_packWeekdayAndHalfHour(1, 12), false, kSoftOption));
    // No key, no stand, a half hour outside the day: nothing.
    LiveAc& nobody = lf_addLive(41401, "", LiveAcStatus::active, LiveAcPhase::parked, 2);
    EXPECT_FALSE(lt_addStandOption(2, nobody, mon10, false, kSoftOption));
    EXPECT_FALSE(lt_addStandOption(99, ac, mon10, false, kSoftOption));
    // A day has half hours 0 to 47, so 48 falls outside it.
    EXPECT_FALSE(lt_addStandOption(2, ac, gf_packWeekdayAndHalfHour(1, 48), false, kSoftOption));
}

TEST_P(Parking, AStayLearnsTheHalfHoursSinceItsStampElseAFreshOptionIsRecorded) {
    LiveAc& ac = lf_addLive(41500, "SWR8", LiveAcStatus::active, LiveAcPhase::parked, 1);
    ac.registration = "HBJXC";
    // Sets bits from through to, inclusive. halfHours(10, 13) is 1024 + 2048 + 4096 + 8192 =
    // 15360.
    const auto halfHours = [](int from, int to) {
        uint64_t bits = 0;
        for (int h = from; h <= to; ++h) bits |= uint64_t{1} << h;
        return bits;
    };
    // No option yet: one is recorded and the aircraft stays with it.
    ASSERT_TRUE(lt_addStandOption(1, ac, gf_packWeekdayAndHalfHour(1, 10), true, kSoftOption));
    ASSERT_EQ(stand(1).options.size(), 1u);
    ASSERT_EQ(stand(1).optionByAircraft.count(41500), 1u);
    EXPECT_EQ(stand(1).optionByAircraft.at(41500).stamp, gf_packWeekdayAndHalfHour(1, 10));
    EXPECT_EQ(stand(1).optionByAircraft.at(41500).optionId, stand(1).options[0].optionId);
    // Three half hours later it leaves: the learning step fills them and the stay ends.
    EXPECT_TRUE(lt_addStandOption(1, ac, gf_packWeekdayAndHalfHour(1, 13), true, kSoftOption));
    ASSERT_EQ(stand(1).options.size(), 1u);
    EXPECT_EQ(stand(1).options[0].slots, halfHours(10, 13));
    EXPECT_EQ(stand(1).optionByAircraft.count(41500), 0u);

    // Beyond the learning window a fresh option takes the half hour.
    ASSERT_TRUE(lt_addStandOption(2, ac, gf_packWeekdayAndHalfHour(1, 10), true, kSoftOption));
    EXPECT_TRUE(lt_addStandOption(2, ac, gf_packWeekdayAndHalfHour(1, 20), true, kSoftOption));
    ASSERT_EQ(stand(2).options.size(), 2u);
    EXPECT_EQ(stand(2).options[0].slots, halfHours(10, 10));
    EXPECT_EQ(stand(2).options[1].slots, halfHours(20, 20));
    EXPECT_EQ(stand(2).options[1].optionId, stand(2).options[0].optionId + 1);
    EXPECT_EQ(stand(2).optionByAircraft.count(41500), 0u);
}

// The statistics the panel shows are written on the worker and read by the
// window on the GUI thread at any time.
TEST_P(Parking, PanelStatisticsAreReadWhileTheWorkerWritesThem) {
    // The aircraft was parked 2 half hours before the frozen time. One aircraft: 2 / 2 = 1 hour,
    // plus 0.5, gives the 1.5 expected at the end.
    const TrafficTimeAt monday(kMondayHalfPastMidnight);
    LiveAc& ac = lf_addLive(41500, "DLH5", LiveAcStatus::active, LiveAcPhase::parked, 1);
    ac.parkedSlot = static_cast<uint64_t>(gf_packWeekdayAndHalfHour(7, 47));  // 2 half hours ago
    ac.registration = "DAIBC";
    const uint32_t updatesBefore = standLearnedUpdates.load();
    constexpr int kWorkerRounds = 100;
    std::atomic<bool> workerDone{false};
    // The worker writes the statistics 100 times while the main thread keeps loading them. i % 48
    // keeps every half hour inside the day, and each call adds exactly one learned update.
    std::thread worker([&] {
        for (int i = 0; i < kWorkerRounds; ++i) {
            gf_countParkedLive(true);
            // the day's half hours
            lt_addStandOption(1, ac, gf_packWeekdayAndHalfHour(1, i % 48), false, kSoftOption);
        }
        workerDone = true;
    });
    double shownHours = 0.0;
    uint32_t shownLearned = 0;
    // Reads through load() until the worker is done, so the reads overlap the writes.
    do {
        shownHours = parkedLiveAverageHours.load();
        shownLearned = standLearnedUpdates.load() + standLearnedChanges.load();
    } while (!workerDone.load());
    worker.join();
    EXPECT_GE(shownHours, 0.0);
    EXPECT_GE(shownLearned, updatesBefore);
    EXPECT_DOUBLE_EQ(parkedLiveAverageHours.load(), 1.5);
    EXPECT_EQ(standLearnedUpdates.load(), updatesBefore + kWorkerRounds);
}

// ---- static placement -------------------------------------------------------------

TEST(StaticCallsigns, FromTheCandidate) {
    struct Case {
        const char* first;
        const char* second;
        bool selector;
        const char* callsign;
    };
    // selector picks the first callsign, otherwise the second. An empty choice falls back to the
    // other. Trailing underscores or an existing star are dropped before one * is added. Two empty
    // callsigns give an empty result.
    const Case cases[] = {{"AB12_", "AB13", true, "AB12*"},  {"AB12_", "AB13", false, "AB13*"},
                          {"AB12_", "", false, "AB12*"},     {"", "AB13", true, "AB13*"},
                          {"AB12*", "", true, "AB12*"},      {"AB12__", "", true, "AB12*"},
                          {"", "", true, ""}};
    for (const Case& c : cases) {
        StaticCandidate candidate;
        candidate.callsign1 = c.first;
        candidate.callsign2 = c.second;
        candidate.selector = c.selector;
        EXPECT_EQ(lf_detcs(candidate), c.callsign) << c.first << "/" << c.second << " " << c.selector;
    }
}

TEST_P(Parking, PlacementSkipsTakenAndAdjacentStands) {
    const TrafficTimeAt monday(kMondayHalfPastMidnight);
    // Stands 1, 2 and 3 form a chain, and the live aircraft parking on stand 2 blocks both of its
    // neighbours.
    stand(1).adjacent = {2};
    stand(2).adjacent = {1, 3};
    stand(3).adjacent = {2};
    lf_addLive(41500, "LIVE1", LiveAcStatus::active, LiveAcPhase::parking, 2);
    auto& candidates = h.park->candidates();
    candidates = {lf_candidate(6, "", "XYZ"), lf_candidate(99, "GONE1"), lf_candidate(4, "AB12_"), lf_candidate(3, "ADJ3"),
                  lf_candidate(1, "ADJ1")};
    // Each call takes the last candidate and drops it whether it is placed or not: 5 candidates
    // become 4 after the first call.
    gf_setStaticIdCounter(10);
    gf_parkNextStaticCandidate();  // stand 1 is adjacent to the parking live aircraft
    EXPECT_EQ(candidates.size(), 4u);
    EXPECT_TRUE(liveTraffic.staticAircraft.empty());
    gf_parkNextStaticCandidate();  // stand 3 too
    EXPECT_TRUE(liveTraffic.staticAircraft.empty());
    // The counter was 10, so the placed aircraft gets id 11. Its creation request carries the same
    // key and callsign.
    gf_parkNextStaticCandidate();  // stand 4 is free
    ASSERT_EQ(liveTraffic.staticAircraft.size(), 1u);
    const StaticAc& placed = liveTraffic.staticAircraft[0];
    EXPECT_EQ(placed.callsign, "AB12*");
    EXPECT_EQ(placed.id, 11u);
    EXPECT_EQ(placed.standId, 4u);
    EXPECT_EQ(placed.status, LiveAcStatus::adding2sim);
    // Placed three half hours before Monday's half hour 1, the candidate's halfHoursParked.
    EXPECT_EQ(placed.parkedSlot, static_cast<uint64_t>(gf_packWeekdayAndHalfHour(7, 46)));
    ASSERT_EQ(liveTraffic.pendingStaticCreations.size(), 1u);
    const CreateAcRequest& r = liveTraffic.pendingStaticCreations[0];
    EXPECT_EQ(r.key, 11u);
    EXPECT_EQ(r.callsign, "AB12*");
    EXPECT_EQ(r.containerTitle, "ZZZ A320 livery");
    EXPECT_EQ(r.position.onGround, 1u);
    EXPECT_DOUBLE_EQ(r.position.heading, 90.0);
    gf_parkNextStaticCandidate();  // stand 99 does not exist
    EXPECT_EQ(liveTraffic.staticAircraft.size(), 1u);
    // Without a first callsign the name is airline, new id and a star: XYZ, 57, *.
    gf_setStaticIdCounter(56);
    gf_parkNextStaticCandidate();  // no first callsign: airline, id and "*"
    ASSERT_EQ(liveTraffic.staticAircraft.size(), 2u);
    EXPECT_EQ(liveTraffic.staticAircraft[1].callsign, "XYZ57*");
    // A static aircraft on the stand or next to it blocks the stand too.
    candidates = {lf_candidate(5, "NEXT5"), lf_candidate(4, "SAME4")};
    stand(5).adjacent = {4};
    gf_parkNextStaticCandidate();
    gf_parkNextStaticCandidate();
    EXPECT_EQ(liveTraffic.staticAircraft.size(), 2u);
    // A type without a livery is not placed.
    candidates = {lf_candidate(3, "NOLIV")};
    candidates[0].type = "XX99";
    // With the live aircraft gone, stand 3 is free, so only the missing livery for XX99 can stop
    // the placement.
    liveTraffic.liveAircraft.clear();
    MATCHING_DEPTH.value.store(3);
    gf_parkNextStaticCandidate();
    EXPECT_EQ(liveTraffic.staticAircraft.size(), 2u);
    MATCHING_DEPTH.value.store(4);
}

// A live aircraft that appears parked takes its stand from the static parking.
TEST_P(Parking, ALiveAircraftAppearingOnAStandClearsItOfStaticAircraft) {
    // Both candidates for stand 2 are dropped and only the one for stand 3 is left.
    h.park->candidates() = {lf_candidate(2, "C2A"), lf_candidate(3, "C3"), lf_candidate(2, "C2B")};
    StaticAc& st = lf_addStatic(50, "ST2*", 2, LiveAcStatus::active);
    StaticAc& elsewhere = lf_addStatic(51, "ST4*", 4, LiveAcStatus::active);
    LiveAc& ac = lf_addLive(41600, "DLH16", LiveAcStatus::adding2sim, LiveAcPhase::parked, 2);
    // The path's first point is on the ground, so the aircraft appears parked and gets onGround
    // and a parked slot.
    ac.path.front().airborne = false;
    lf_appearedOnGround(ac);
    EXPECT_TRUE(ac.onGround);
    EXPECT_NE(ac.parkedSlot, 0u);
    ASSERT_EQ(h.park->candidates().size(), 1u);
    EXPECT_EQ(h.park->candidates()[0].standId, 3u);
    EXPECT_EQ(st.status, LiveAcStatus::removingfromsim);
    EXPECT_EQ(elsewhere.status, LiveAcStatus::active);
}

TEST_P(Parking, StaticIdsNeverZeroAndNeverInUse) {
    lf_addStatic(9999, "A*", 1, LiveAcStatus::active);
    lf_addStatic(1, "B*", 2, LiveAcStatus::active);
    lf_addStatic(3, "C*", 3, LiveAcStatus::active);
    gf_setStaticIdCounter(9998);
    // 9999 is in use, so the counter does not go on to 10000. It wraps, skips 0 and the taken 1,
    // and returns 2.
    EXPECT_EQ(lf_nextStaticId(), 2u);
    // 3 is in use, so 4 follows.
    EXPECT_EQ(lf_nextStaticId(), 4u);
    gf_setStaticIdCounter(0);
    // From 0 the count also starts past 0; 1 is taken, so 2 comes back.
    EXPECT_EQ(lf_nextStaticId(), 2u);
}

TEST_P(Parking, FlushWithdrawsQueuedAndRemovesPlaced) {
    lf_addStatic(40, "Q*", 1, LiveAcStatus::adding2sim);
    CreateAcRequest request;
    request.key = 40;
    liveTraffic.pendingStaticCreations.push_back(request);
    lf_addStatic(41, "SENT*", 2, LiveAcStatus::adding2sim);  // its request went out
    lf_addStatic(42, "ACT*", 3, LiveAcStatus::active);
    // The queued aircraft is erased along with its request. The one already sent waits to be
    // removed once it is active. The active one is removed, and its object id 642 is queued.
    gf_flushStaticAircraft();
    ASSERT_EQ(liveTraffic.staticAircraft.size(), 2u);
    EXPECT_EQ(liveTraffic.staticAircraft[0].id, 41u);
    EXPECT_TRUE(liveTraffic.staticAircraft[0].removeWhenActive);
    EXPECT_EQ(liveTraffic.staticAircraft[1].status, LiveAcStatus::removingfromsim);
    EXPECT_TRUE(liveTraffic.pendingStaticCreations.empty());
    EXPECT_EQ(liveTraffic.removalIds, std::deque<uint32_t>{642});
    // These lists are global, so they are emptied before the next test.
    liveTraffic.staticAircraft.clear();
    liveTraffic.removalIds.clear();
}

TEST_P(Parking, FlushInTheHarnessMakesNoSimulatorCallForQueuedOnes) {
    h.park->candidates().clear();
    for (uint32_t s = 1; s <= 6; ++s) h.park->candidates().push_back(lf_candidate(s, fmt::format("DLH{}", s)));
    // Placed on the 500 ms ticks, one at a time, created one per 500 ms.
    h.run(400);
    // At least two static aircraft must exist before the flush.
    ASSERT_GE(liveTraffic.staticAircraft.size(), 2u);
    const size_t created = h.sim.creations.size();
    gf_flushStaticAircraft();
    // One more run after the flush must send no creation for the aircraft that were still queued.
    h.run(1);
    EXPECT_EQ(h.sim.creations.size(), created);
    // Then every object leaves the simulator, and the harness reports no broken rule.
    EXPECT_TRUE(h.runUntilEmpty(3000));
    EXPECT_TRUE(h.sim.objects.empty());
    EXPECT_TRUE(h.violations.empty()) << h.violations.front();
}

// Two aircraft are reported on one stand at the same time; static aircraft
// are placed around a live one that parks; then all traffic stops. One
// aircraft per stand at every tick (the harness checks it), nothing left.
// With the fake park airport and with the airports side's own.
class ParkingScenario : public ::testing::TestWithParam<test::ParkKind> {};
INSTANTIATE_TEST_SUITE_P(ParkAirports, ParkingScenario, ::testing::Values(test::ParkKind::fake, test::ParkKind::airports),
                         test::gf_parkKindName);

TEST_P(ParkingScenario, TwoForOneStandStaticAroundALiveOneThenAllStops) {
    TrafficHarness h(kCentre, 20.0);
    h.park = test::gf_makeParkAirport(GetParam(), kCentre, 0.0);
    // The user stands 0.02° south, 1.2 nm at 60 nm per degree.
    h.sim.user.latitude = kCentre.lat - 0.02;
    ParkStand& a3 = *gf_standById(3);
    gf_standById(2)->adjacent = {3};
    gf_standById(4)->adjacent = {3};
    a3.adjacent = {2, 4};
    const auto candidates = [&](std::initializer_list<uint32_t> stands) {
        for (const uint32_t s : stands) h.park->candidates().push_back(lf_candidate(s, fmt::format("BAW{}", s), "BAW"));
    };
    // Candidates are taken from the back, so BAW5 is created first and BAW3 second. BAW3 stands on
    // A3 until the live aircraft takes it.
    candidates({1, 3, 5});
    // Two aircraft stand on A3 and report it for two minutes.
    for (const uint32_t id : {42001u, 42002u}) {
        rtstandin::Flight f;
        f.id = id;
        f.callsign = fmt::format("DLH{}", id % 100);
        f.type = "A320";
        f.registration = fmt::format("D-AI{:02}", id % 100);
        for (int i = 0; i < 60; ++i)
            h.addTraffic(i * 2.0,
                         rtstandin::trafficDatagram(f, a3.position.lat, a3.position.lon, 0, 0, 90, 0, true, 1000.0 + i * 2));
    }
    // Until the live aircraft on A3 is active.
    const auto parkedOnA3 = [] {
        for (const LiveAc& ac : liveTraffic.liveAircraft)
            if (ac.standId == 3 && ac.status == LiveAcStatus::active) return true;
        return false;
    };
    // The loop is bounded, so a live aircraft that never becomes active fails the assertion and
    // does not hang the test.
    for (int i = 0; i < 10000 && !parkedOnA3(); ++i) h.run(1);
    ASSERT_TRUE(parkedOnA3());
    // The other one was born taxiing; the static aircraft placed on A3 before made way.
    ASSERT_EQ(liveTraffic.liveAircraft.size(), 2u);
    // The stand ids add up to 3, so one live aircraft has stand 3 and the other has none.
    EXPECT_EQ(liveTraffic.liveAircraft[0].standId + liveTraffic.liveAircraft[1].standId, 3u);
    EXPECT_EQ(h.sim.creations.front().callsign, "BAW5*");
    EXPECT_EQ(h.sim.creations[1].callsign, "BAW3*");
    for (const StaticAc& st : liveTraffic.staticAircraft) EXPECT_NE(st.standId, 3u);
    // More candidates for every stand: none next to the live one is placed.
    candidates({1, 2, 3, 4, 5, 6});
    h.run(1000);
    for (const StaticAc& st : liveTraffic.staticAircraft) {
        if (st.status == LiveAcStatus::removingfromsim) continue;
        EXPECT_NE(st.standId, 2u);
        EXPECT_NE(st.standId, 3u);
        EXPECT_NE(st.standId, 4u);
    }
    EXPECT_GE(liveTraffic.staticAircraft.size(), 2u);
    // All reports end: the one born taxiing holds for a minute and goes; the
    // parked one keeps its stand.
    MAX_HOLDING_MINUTES.value.store(1);
    while (h.trafficLeft()) h.run(100);
    for (int i = 0; i < 20000 && liveTraffic.liveAircraft.size() > 1; ++i) h.run(1);
    MAX_HOLDING_MINUTES.value.store(MAX_HOLDING_MINUTES.defaultValue);
    ASSERT_EQ(liveTraffic.liveAircraft.size(), 1u);
    EXPECT_EQ(liveTraffic.liveAircraft[0].standId, 3u);
    EXPECT_EQ(liveTraffic.liveAircraft[0].phase, LiveAcPhase::parked);
    // Then the link ends: the live one leaves and the static ones are flushed.
    gf_removeLiveAircraftForLostLink();
    gf_flushStaticAircraft();
    EXPECT_TRUE(h.runUntilEmpty(5000));
    EXPECT_TRUE(h.sim.objects.empty());
    EXPECT_FALSE(a3.occupied);
    EXPECT_TRUE(h.violations.empty()) << h.violations.front();
}

}  // namespace
}  // namespace vorn
