// The birth of live aircraft in the harness: the spawning rules in their
// order, newborns on the ground, keeping clear of the user aircraft, and the
// respawn of an aircraft whose reports change.
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "aircraft/matching_bookkeeping.h"
#include "airports/park_stands.h"
#include "core/run_flags.h"
#include "core/settings.h"
#include "simlink/sim_state.h"
#include "support/traffic_harness.h"
#include "traffic/conflicts.h"
#include "traffic/incoming_traffic.h"
#include "traffic/live_aircraft.h"
#include "traffic/live_traffic.h"
#include "traffic/spawning.h"
#include "traffic/traffic_driver.h"
#include "trajectory.h"

namespace vorn {
namespace {

using test::TrafficHarness;

// The reference point every harness in this file is built on, and the origin of lf_point's north
// and east offsets.
const LatLon kCentre{47.0, 8.0};
// One degree of latitude is taken as 60 nm, so 18 nm north puts a point at 47.0 + 18/60 = 47.3.
constexpr double kNmPerDegree = 60.0;
constexpr uint32_t kDue = 10000;  // the first point's due tick in the direct tests

// A point north or east of the centre by nautical miles.
PathPoint lf_point(double northNm, double eastNm, double altitude, double groundSpeed, bool airborne,
                   uint32_t due = kDue) {
    PathPoint p;
    // North offset in degrees: 9 nm gives 47.0 + 9/60 = 47.15, the latitude the range test expects
    // after its spawn.
    p.lat = kCentre.lat + northNm / kNmPerDegree;
    // East offsets are also divided by cos(latitude), since a degree of longitude is shorter away
    // from the equator; at 47 degrees the cosine is about 0.682, so 0.1 nm east is about 0.1 / (60
    // * 0.682) ≈ 0.00244 degrees.
    p.lon = kCentre.lon + eastNm / (kNmPerDegree * std::cos(kCentre.lat * kDegToRad));
    p.altitude = altitude;
    p.groundSpeed = groundSpeed;
    // Every point tracks due east in degrees, while headings elsewhere in this file are compared
    // in radians; the parked test relies on this track staying 90 after the heading is set from
    // the stand.
    p.track = 90.0;
    p.airborne = airborne;
    // The tick at which the point is due; lf_trySpawn compares it with trafficTick, which the
    // direct tests set by hand through lf_setTick.
    p.dueTick = due;
    return p;
}

// A ground point at exact coordinates rather than offsets, used to place newborns on stands; the
// altitude keeps whatever PathPoint default-constructs it to.
PathPoint lf_at(const LatLon& where, uint32_t due, double groundSpeed = 0.0) {
    PathPoint p;
    p.lat = where.lat;
    p.lon = where.lon;
    p.groundSpeed = groundSpeed;
    p.track = 90.0;
    p.airborne = false;
    p.dueTick = due;
    return p;
}

// A buffered live aircraft with the given path.
LiveAc& lf_add(uint32_t id, const std::string& callsign, const std::vector<PathPoint>& path,
               const std::string& type = "A320", const std::string& registration = "") {
    // Both callsign and workCallsign get the same text, so the aircraft data built from the record
    // sees a single callsign.
    TrafficRecord r;
    r.id = id;
    r.callsign = callsign;
    r.workCallsign = callsign;
    r.type = type;
    r.registration = registration;
    // The data is built from the record, and then its id, turn rate, climb step and push speed are
    // set by hand from the size category that the construction derived. The registration test
    // later checks these same fields after the database changes the type.
    AircraftData data(r);
    data.id = id;
    data.turnRate = data.baseTurnRate;
    data.maxClimbStep = gf_maxClimbStepOf(data.sizeCategory);
    data.pushSpeed = gf_pushSpeedOf(data.sizeCategory);
    // The first point seeds the live aircraft and becomes path.front(), and the rest are appended
    // after it. A vector of four points therefore gives a path of four, and clearing the path
    // leaves an aircraft with no point at all.
    LiveAc& ac = liveTraffic.liveAircraft.emplace_back(path.front(), std::move(data), 0.0);
    for (size_t i = 1; i < path.size(); ++i) ac.path.push_back(path[i]);
    return ac;
}

// Looks the aircraft up by id on each call instead of holding a reference. When no aircraft has
// the id it throws with that id in the message, so the test fails loudly instead of dereferencing
// null.
LiveAc& lf_live(uint32_t id) {
    LiveAc* ac = gf_findLiveAc(id);
    if (!ac) throw std::runtime_error(fmt::format("no live aircraft {}", id));
    return *ac;
}

// An active aircraft somewhere, with an object.
LiveAc& lf_addActive(uint32_t id, const std::string& callsign, double northNm, LiveAcPhase phase = LiveAcPhase::flying,
                     uint32_t standId = 0, const std::string& type = "A320") {
    // One airborne point at 5000 ft and 250 kt, northNm north of the centre; the aircraft never
    // moves in the direct tests.
    LiveAc& ac = lf_add(id, callsign, {lf_point(northNm, 0, 5000, 250, true)}, type);
    ac.status = LiveAcStatus::active;
    // An object id made up from the aircraft id: 50002 gives 2 + 100 = 102. The respawn test
    // expects this id to be the one queued for removal.
    ac.objectId = id % 1000 + 100;
    // The position is copied from the front point, so rules that compare aircraft by distance,
    // such as the live limit's farthest-first choice, see the aircraft where its path starts.
    ac.lat = ac.path.front().lat;
    ac.lon = ac.path.front().lon;
    ac.phase = phase;
    // A standId of 0 stands for no stand, as the taxiing newborns below expect; a nonzero id ties
    // the aircraft to that park stand.
    ac.standId = standId;
    return ac;
}

// trafficTick is the clock that spawning reads, and the direct tests step it by hand without
// running the harness.
void lf_setTick(uint32_t tick) { trafficTick.store(tick); }

TEST(Spawning, LeadBeforeTheFirstPointIsDue) {
    struct Case {
        const char* what;
        bool airborne;
        double groundSpeed;
        int32_t lead;
    };
    // Lead is the number of ticks before the first point's due tick at which the aircraft may
    // spawn. For the taxiing case it stays buffered at 10000 - 300 - 1 = 9699 and moves to
    // adding2sim at 9700.
    const Case cases[] = {{"taxiing at 10 kt", false, 10.0, 300},
                          {"flying", true, 250.0, 100},
                          {"standing", false, 0.0, 100}};
    for (const Case& c : cases) {
        // A fresh harness for each case, since spawnedIds must hold only this case's id when it is
        // compared.
        TrafficHarness h(kCentre);
        const double altitude = c.airborne ? 5000 : 0;
        // Two points 0.01 nm apart, with the second due 500 ticks later; a single point would be
        // erased rather than spawned.
        LiveAc& ac = lf_add(40001, "DLH1",
                            {lf_point(0, 0, altitude, c.groundSpeed, c.airborne),
                             lf_point(0, 0.01, altitude, c.groundSpeed, c.airborne, kDue + 500)});
        lf_setTick(kDue - c.lead - 1);
        lf_trySpawn(ac);
        EXPECT_EQ(ac.status, LiveAcStatus::buffer) << c.what;
        lf_setTick(kDue - c.lead);
        lf_trySpawn(ac);
        EXPECT_EQ(ac.status, LiveAcStatus::adding2sim) << c.what;
        EXPECT_EQ(liveTraffic.spawnedIds, std::vector<uint32_t>{40001}) << c.what;
    }
}

TEST(Spawning, MixedAirAndGroundPathLosesOnePointPerTick) {
    TrafficHarness h(kCentre);
    lf_setTick(kDue);
    // Two airborne points followed by two ground points; the ground points are due at kDue+400 and
    // kDue+900.
    LiveAc& ac = lf_add(40002, "DLH2",
                        {lf_point(0, 0, 800, 140, true), lf_point(0, 0.3, 300, 130, true),
                         lf_point(0, 0.6, 0, 60, false, kDue + 400), lf_point(0, 0.9, 0, 20, false, kDue + 900)});
    // While air and ground points are mixed, each call drops one front point: 4 becomes 3, then 3
    // becomes 2, and the aircraft stays buffered.
    lf_trySpawn(ac);
    EXPECT_EQ(ac.path.size(), 3u);
    lf_trySpawn(ac);
    EXPECT_EQ(ac.path.size(), 2u);
    EXPECT_EQ(ac.status, LiveAcStatus::buffer);
    // With only the ground points left and the first of them due, the aircraft spawns, and its
    // phase is taxi because it is on the ground and moving.
    lf_setTick(kDue + 400);
    lf_trySpawn(ac);  // only ground points now
    EXPECT_EQ(ac.status, LiveAcStatus::adding2sim);
    EXPECT_EQ(ac.phase, LiveAcPhase::taxi);
}

TEST(Spawning, PointsBeyondTheRangeAreDroppedUntilOneLiesWithin) {
    // Reported at 18 nm while the range was 40 nm, then the range became 10 nm.
    TrafficHarness h(kCentre, 10.0);
    lf_setTick(kDue);
    LiveAc& ac = lf_add(40004, "DLH4",
                        {lf_point(18, 0, 9000, 300, true), lf_point(12, 0, 8000, 300, true, kDue + 100),
                         lf_point(9, 0, 7000, 300, true, kDue + 200), lf_point(6, 0, 6000, 300, true, kDue + 300)});
    // Over these two calls the 18 and 12 nm points are dropped, leaving 2 points, and the aircraft
    // is still buffered.
    lf_trySpawn(ac);
    lf_setTick(kDue + 100);
    lf_trySpawn(ac);
    EXPECT_EQ(ac.status, LiveAcStatus::buffer);
    EXPECT_EQ(ac.path.size(), 2u);
    lf_setTick(kDue + 200);
    // Now the 9 nm point is at the front, lies within range and is due, so the aircraft spawns
    // there, at 47.15.
    lf_trySpawn(ac);
    EXPECT_EQ(ac.status, LiveAcStatus::adding2sim);
    EXPECT_NEAR(ac.lat, kCentre.lat + 9 / kNmPerDegree, 1e-9);
}

TEST(Spawning, ElevenPendingCreationsMakeANewbornWaitByDroppingPoints) {
    TrafficHarness h(kCentre);
    lf_setTick(kDue);
    LiveAc& ac = lf_add(40003, "DLH3",
                        {lf_point(0, 0, 5000, 250, true), lf_point(0, 0.2, 5000, 250, true, kDue + 300),
                         lf_point(0, 0.4, 5000, 250, true, kDue + 600)});
    // Eleven queued creations hold the newborn back: it loses its front point (3 points become 2)
    // and stays buffered. With ten queued creations at the next due tick it spawns.
    liveTraffic.pendingLiveCreations.resize(11);
    lf_trySpawn(ac);
    EXPECT_EQ(ac.path.size(), 2u);
    EXPECT_EQ(ac.status, LiveAcStatus::buffer);
    liveTraffic.pendingLiveCreations.resize(10);
    lf_setTick(kDue + 300);
    lf_trySpawn(ac);
    EXPECT_EQ(ac.status, LiveAcStatus::adding2sim);
    // The pending list belongs to the shared liveTraffic state, so it is emptied before the test
    // ends.
    liveTraffic.pendingLiveCreations.clear();
}

TEST(Spawning, OnePointOrNoPointIsErased) {
    TrafficHarness h(kCentre);
    lf_setTick(kDue);
    // A path of one point has nowhere to move, so the aircraft is marked for erasure instead of
    // being spawned.
    LiveAc& one = lf_add(40004, "DLH4", {lf_point(0, 0, 5000, 250, true)});
    lf_trySpawn(one);
    EXPECT_TRUE(one.eraseNow);
    LiveAc& none = lf_add(40005, "DLH5", {lf_point(0, 0, 5000, 250, true)});
    // Clearing the point the constructor placed is how the empty-path case is built.
    none.path.clear();
    lf_trySpawn(none);
    EXPECT_TRUE(none.eraseNow);
}

// The limit counts active aircraft, spawned ids and queued creations. The
// farthest active aircraft beyond the newcomer's distance makes room (ties
// within 0.1 nm go to the first); when none lies beyond it the newcomer is
// dropped.
TEST(Spawning, LiveLimitAndBlockedCallsign) {
    struct Case {
        const char* what;
        std::vector<double> activeNm;  // distances north of the user
        double newcomerNm;
        int removed;  // index of the removed active aircraft, -1 for none
        bool erased;
    };
    // In each case ten active aircraft fill the limit of 10 and the newcomer is at 10 nm. With
    // 10.05 nm the farthest aircraft lies 0.05 nm beyond the newcomer and still makes room. With
    // 9.5 nm nothing lies beyond it, so the newcomer itself is erased and every active aircraft
    // stays.
    const Case cases[] = {
        {"one beyond the newcomer makes room", {1, 2, 3, 4, 5, 6, 7, 8, 9, 12}, 10.0, 9, false},
        {"the farthest of two beyond it", {1, 2, 3, 4, 5, 6, 7, 8, 11, 12}, 10.0, 9, false},
        {"0.05 nm beyond still counts", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10.05}, 10.0, 9, false},
        {"ties within 0.1 nm: the first", {1, 2, 3, 4, 5, 6, 7, 8, 12.05, 12}, 10.0, 8, false},
        {"none beyond: dropped", {1, 2, 3, 4, 5, 6, 7, 8, 9, 9.5}, 10.0, -1, true},
    };
    for (const Case& c : cases) {
        TrafficHarness h(kCentre);
        // The limit is set to 10 so that the ten active aircraft fill it exactly.
        MAX_LIVE_SEL.value.store(10);
        lf_setTick(kDue);
        for (size_t i = 0; i < c.activeNm.size(); ++i)
            lf_addActive(50000 + static_cast<uint32_t>(i), fmt::format("ACT{}", i), c.activeNm[i]);
        LiveAc& ac = lf_add(40010, "DLH10",
                            {lf_point(c.newcomerNm, 0, 5000, 250, true),
                             lf_point(c.newcomerNm, 0.1, 5000, 250, true, kDue + 300)});
        lf_trySpawn(ac);
        EXPECT_EQ(lf_live(40010).eraseNow, c.erased) << c.what;
        for (size_t i = 0; i < c.activeNm.size(); ++i) {
            // Room is made by switching the chosen active aircraft to removingfromsim, not by
            // erasing it at once.
            const bool removed = lf_live(50000 + static_cast<uint32_t>(i)).status == LiveAcStatus::removingfromsim;
            EXPECT_EQ(removed, static_cast<int>(i) == c.removed) << c.what << " #" << i;
        }
        // The global setting is put back to its last choice so that later cases and tests start
        // from it.
        MAX_LIVE_SEL.value.store(MAX_LIVE_SEL.choices.back());
    }

    TrafficHarness h(kCentre);
    lf_setTick(kDue);
    // With its callsign blocked, the aircraft is erased at spawn even though its two-point path is
    // valid; the block is cleared afterwards.
    BLOCK_CALLSIGN.assign("DLH11");
    LiveAc& blocked = lf_add(40011, "DLH11",
                             {lf_point(0, 0, 5000, 250, true), lf_point(0, 0.1, 5000, 250, true, kDue + 300)});
    lf_trySpawn(blocked);
    EXPECT_TRUE(blocked.eraseNow);
    BLOCK_CALLSIGN.assign("");
}

// A B744 registered under a reported A320 is created as a Heavy, with every
// value that follows from the type.
TEST(Spawning, RegistrationDatabaseOverridesTheTypeAndEverythingDerived) {
    TrafficHarness h(kCentre);
    // The entry's fields, as the cargo case reads them, are the airline, the type, the operator
    // and the cargo flag.
    h.addRegistration("DABYA", {"DLH", "B744", "", false});
    h.addRegistration("NCARGO", {"FDX", "B744", "GTI", true});
    h.addRegistration("NLIGHT", {"", "C172", "", false});
    lf_setTick(kDue);
    const auto path = [] {
        return std::vector<PathPoint>{lf_point(0, 0, 5000, 250, true), lf_point(0, 0.1, 5000, 250, true, kDue + 300)};
    };
    LiveAc& ac = lf_add(40020, "DLH400", path(), "A320", "DABYA");
    // Before the spawn, the size category still follows the reported A320; lf_trySpawn applies the
    // database entry and derives the category again from B744.
    EXPECT_EQ(ac.sizeCategory, static_cast<uint32_t>(SizeCategory::Large));
    lf_trySpawn(ac);
    ASSERT_EQ(ac.status, LiveAcStatus::adding2sim);
    EXPECT_EQ(ac.type, "B744");
    EXPECT_EQ(ac.airline, "DLH");
    EXPECT_EQ(ac.sizeCategory, static_cast<uint32_t>(SizeCategory::Heavy));
    // All of these values follow from the new type alone, because lf_add set them from the A320.
    EXPECT_DOUBLE_EQ(ac.halfWingspan, 0.0173);
    EXPECT_EQ(ac.pushSpeed, 3.0);
    EXPECT_EQ(ac.maxClimbStep, 0.5);
    EXPECT_EQ(ac.flareTicks, 450u);
    EXPECT_DOUBLE_EQ(ac.baseTurnRate, gf_baseTurnRateOf(3));
    EXPECT_DOUBLE_EQ(ac.turnRate, ac.baseTurnRate);
    EXPECT_EQ(ac.liveryTitle, "ZZZ B744 livery");

    // The operator names the airline; the cargo flag is taken; an invalid
    // callsign becomes the registration.
    LiveAc& cargo = lf_add(40021, "", path(), "B744", "NCARGO");
    lf_trySpawn(cargo);
    EXPECT_EQ(cargo.airline, "GTI");
    EXPECT_TRUE(cargo.cargo);
    EXPECT_EQ(cargo.callsign, "NCARGO");
    EXPECT_EQ(cargo.status, LiveAcStatus::adding2sim);

    // A type that becomes Light needs the light aircraft switch.
    LIGHT_AIRCRAFT.value.store(false);
    LiveAc& light = lf_add(40022, "DLH401", path(), "A320", "NLIGHT");
    lf_trySpawn(light);
    EXPECT_TRUE(light.eraseNow);
    LIGHT_AIRCRAFT.value.store(true);

    // Created as a Heavy: the creation request carries the B744 title.
    h.run(200);
    bool created = false;
    for (const CreateAcRequest& r : h.sim.creations)
        if (r.key == 40020) created = r.containerTitle == "ZZZ B744 livery";
    EXPECT_TRUE(created);
}

// A report without a known type takes the type of its registration's entry.
TEST(Spawning, NewAircraftTakeTheirTypeFromTheRegistrationDatabase) {
    struct Case {
        const char* type;
        const char* registration;
        const char* created;  // empty: dropped
    };
    // A missing or unknown reported type takes the database type, while a known reported type
    // (A320) wins over the database. No entry, no registration, or an entry without a type all
    // mean the aircraft is never created.
    const Case cases[] = {{"", "DABYA", "B744"},  {"ZZZZ", "DABYA", "B744"}, {"A320", "DABYA", "A320"},
                          {"", "DNONE", ""},      {"ZZZZ", "", ""},          {"", "DNOTYPE", ""}};
    for (const Case& c : cases) {
        TrafficHarness h(kCentre);
        h.addRegistration("DABYA", {"DLH", "B744", "", false});
        h.addRegistration("DNOTYPE", {"DLH", "", "", false});
        TrafficRecord r;
        r.id = 40700;
        r.callsign = "DLH70";
        r.type = c.type;
        r.registration = c.registration;
        r.altitude = 5000;
        r.airborne = true;
        // The record goes through completion and creation, and whether a live aircraft exists
        // afterwards shows if it was accepted.
        lf_completeAndCreate(r);
        const LiveAc* ac = gf_findLiveAc(40700);
        const std::string what = fmt::format("'{}' '{}'", c.type, c.registration);
        ASSERT_EQ(ac != nullptr, std::string(c.created) != "") << what;
        if (ac) {
            EXPECT_EQ(ac->type, c.created) << what;
        }
    }
}

TEST(Spawning, AirlineFromTheCallsignElsePrivate) {
    struct Case {
        const char* callsign;
        const char* airline;
    };
    // As the cases show, DLH12 keeps DLH, while N123AB and HBJCA, which start like registrations,
    // fall back to PVT.
    const Case cases[] = {{"DLH12", "DLH"}, {"N123AB", "PVT"}, {"HBJCA", "PVT"}};
    for (const Case& c : cases) {
        TrafficHarness h(kCentre);
        lf_setTick(kDue);
        LiveAc& ac = lf_add(40030, c.callsign,
                            {lf_point(0, 0, 5000, 250, true), lf_point(0, 0.1, 5000, 250, true, kDue + 300)});
        lf_trySpawn(ac);
        EXPECT_EQ(ac.airline, c.airline) << c.callsign;
    }
}

TEST(Spawning, AnAircraftWithoutLiveryIsRememberedAndDroppedAtOnceLater) {
    TrafficHarness h(kCentre);
    // The matching depth is set to 3 for this test and put back to 4 at its end.
    MATCHING_DEPTH.value.store(3);
    lf_setTick(kDue);
    const auto path = [] {
        return std::vector<PathPoint>{lf_point(0, 0, 5000, 250, true), lf_point(0, 0.1, 5000, 250, true, kDue + 300)};
    };
    LiveAc& first = lf_add(40040, "ABC123", path(), "XX99", "D-ABCD");
    lf_trySpawn(first);
    EXPECT_TRUE(first.eraseNow);
    // The unmatched aircraft is remembered under its airline from the callsign, its type and its
    // registration: "ABC XX99 D-ABCD".
    EXPECT_EQ(unmatchedAircraft.count("ABC XX99 D-ABCD"), 1u);
    // A snapshot of the matching step counters. The second aircraft has the same airline, type and
    // registration under another callsign; it is dropped without any matching step and adds no new
    // unmatched entry.
    const auto steps = matchStepCounts;
    LiveAc& again = lf_add(40041, "ABC124", path(), "XX99", "D-ABCD");
    lf_trySpawn(again);
    EXPECT_TRUE(again.eraseNow);
    EXPECT_EQ(unmatchedAircraft.size(), 1u);
    EXPECT_EQ(matchStepCounts, steps);
    MATCHING_DEPTH.value.store(4);
}

TEST(Spawning, GhostCallsigns) {
    TrafficHarness h(kCentre);
    lf_setTick(kDue);
    const auto path = [] {
        return std::vector<PathPoint>{lf_point(0, 0, 5000, 250, true), lf_point(0, 0.1, 5000, 250, true, kDue + 300)};
    };
    // The ghost form of a living callsign is not born.
    lf_addActive(50001, "AB123", 2.0);
    // A trailing underscore is the ghost form; it is refused while AB123 is alive.
    LiveAc& ghost = lf_add(40050, "AB123_", path());
    lf_trySpawn(ghost);
    EXPECT_TRUE(ghost.eraseNow);

    // A new AB124 removes a living AB124_ and remembers it; a later AB124_ is dropped.
    lf_addActive(50002, "AB124_", 3.0);
    // The base callsign wins: the living AB124_ goes to removingfromsim, and its callsign is kept
    // in ghostCallsigns so that a later AB124_ is erased at spawn.
    LiveAc& base = lf_add(40051, "AB124", path());
    lf_trySpawn(base);
    EXPECT_EQ(base.status, LiveAcStatus::adding2sim);
    EXPECT_EQ(lf_live(50002).status, LiveAcStatus::removingfromsim);
    EXPECT_EQ(liveTraffic.ghostCallsigns, std::vector<std::string>{"AB124_"});
    LiveAc& later = lf_add(40052, "AB124_", path());
    lf_trySpawn(later);
    EXPECT_TRUE(later.eraseNow);
}

// ---- born on the ground ------------------------------------------------------

class BornOnTheGround : public ::testing::TestWithParam<test::ParkKind> {
protected:
    BornOnTheGround() : h(kCentre) {
        // A park airport of the parameter's kind at the centre, with 0.0 as its last argument.
        h.park = test::gf_makeParkAirport(GetParam(), kCentre, 0.0);
        // The user aircraft waits 600 m south of the stands.
        h.sim.user.latitude = kCentre.lat - 0.0054;
        userAircraft = h.sim.user;
        lf_setTick(kDue);
    }
    // The result is dereferenced without a check, so the id must name an existing stand.
    ParkStand& stand(uint32_t id) { return *gf_standById(id); }
    // Two standing points on the stand's position (or offset east by metres).
    LiveAc& bornAt(uint32_t id, const std::string& callsign, const LatLon& where, const std::string& type = "A320") {
        // Two standing points at the same place, due 1600 ticks apart.
        return lf_add(id, callsign, {lf_at(where, kDue), lf_at(where, kDue + 1600)}, type);
    }
    TrafficHarness h;
};

// Each test runs once with the fake park airport and once with the airports kind, and the name
// function labels each run.
INSTANTIATE_TEST_SUITE_P(ParkAirports, BornOnTheGround, ::testing::Values(test::ParkKind::fake, test::ParkKind::airports),
                         test::gf_parkKindName);

TEST_P(BornOnTheGround, OnAFreeStandParkedWithTheOccupiedMark) {
    LiveAc& ac = bornAt(40060, "DLH60", stand(2).position);
    lf_trySpawn(ac);
    ASSERT_EQ(ac.status, LiveAcStatus::adding2sim);
    EXPECT_EQ(ac.phase, LiveAcPhase::parked);
    EXPECT_EQ(ac.standId, 2u);
    EXPECT_TRUE(stand(2).occupied);
    // The parked newborn is left with a single standing point.
    EXPECT_EQ(ac.path.size(), 1u);
    EXPECT_TRUE(ac.path.front().standing);
    // The heading comes from the stand, in radians, while the point's track stays at its 90
    // degrees.
    EXPECT_DOUBLE_EQ(ac.heading, stand(2).headingRad);
    EXPECT_DOUBLE_EQ(ac.path.front().track, 90.0);
    ASSERT_EQ(stand(2).options.size(), 1u);  // the stand option of this half hour
    EXPECT_EQ(stand(2).options[0].key, "DLH60");
    EXPECT_EQ(stand(2).options[0].kind, kRealOption);  // seen standing there

    // A newborn parked aircraft does not rotate: created at the stand heading,
    // it keeps it after its activation.
    for (int i = 0; i < 2000 && lf_live(40060).status != LiveAcStatus::active; ++i) h.run(1);
    ASSERT_EQ(lf_live(40060).status, LiveAcStatus::active);
    ASSERT_FALSE(h.sim.creations.empty());
    EXPECT_DOUBLE_EQ(h.sim.creations.back().position.heading, 90.0);
    EXPECT_EQ(h.sim.creations.back().position.onGround, 1u);
    // After 300 more ticks the heading still equals the stand heading, so the newborn has not
    // turned.
    h.run(300);
    EXPECT_DOUBLE_EQ(lf_live(40060).heading, stand(2).headingRad);
    // Removed: the mark goes.
    removeAircraftFromSim(lf_live(40060));
    EXPECT_FALSE(stand(2).occupied);
    EXPECT_TRUE(h.violations.empty()) << h.violations.front();
}

TEST_P(BornOnTheGround, FortyMetresFromWhereItStoodGivesTaxiing) {
    const LatLon front = stand(3).position;
    // 40 m east: 111320 m per degree at the equator, scaled by cos(latitude), gives about 40 /
    // (111320 * 0.682) ≈ 0.000527 degrees at 47 degrees.
    const LatLon last{front.lat, front.lon + 40.0 / (111320.0 * std::cos(front.lat * kDegToRad))};
    // Moving at 3 kt and ending 40 m from where it started, the newborn counts as taxiing, so it
    // gets no stand and stand 3 stays unmarked.
    LiveAc& ac = lf_add(40061, "DLH61", {lf_at(front, kDue, 3.0), lf_at(last, kDue + 1600, 3.0)});
    lf_trySpawn(ac);
    EXPECT_EQ(ac.status, LiveAcStatus::adding2sim);
    EXPECT_EQ(ac.phase, LiveAcPhase::taxi);
    EXPECT_EQ(ac.standId, 0u);
    EXPECT_FALSE(stand(3).occupied);
}

TEST_P(BornOnTheGround, TheUsersStandGivesTaxiing) {
    // The stand the user aircraft stands on, and the reserved stand.
    userAircraft.latitude = stand(3).position.lat;
    userAircraft.longitude = stand(3).position.lon;
    userAircraft.altitude = 30000;  // (airborne for the avoidance rules)
    h.sim.user = userAircraft;
    // In the loop below, stand 3 (the one under the user) and stand 4 (with A4 reserved) both give
    // taxi and stay unmarked.
    h.park->setReserved("A4");
    for (const uint32_t id : {3u, 4u}) {
        // Ids 40065 and 40066 and callsigns DLH65 and DLH66, one for each stand.
        LiveAc& ac = bornAt(40062 + id, fmt::format("DLH{}", 62 + id), stand(id).position);
        lf_trySpawn(ac);
        EXPECT_EQ(ac.status, LiveAcStatus::adding2sim) << id;
        EXPECT_EQ(ac.phase, LiveAcPhase::taxi) << id;
        EXPECT_FALSE(stand(id).occupied) << id;
    }
}

TEST_P(BornOnTheGround, AStandRefusedByItsOwnerOrANeighbourGivesErase) {
    // The owner pushes back (the stand is not marked) and the newcomer is a ghost.
    lf_addActive(50010, "XY999", 0.0, LiveAcPhase::pushing_back, 5);
    LiveAc& ghost = bornAt(40070, "AB123_", stand(5).position);
    lf_trySpawn(ghost);
    EXPECT_TRUE(ghost.eraseNow);
    EXPECT_EQ(lf_live(50010).status, LiveAcStatus::active);
    // A big aircraft parked on the adjacent stand would touch the newcomer.
    stand(1).adjacent = {2};
    LiveAc& neighbour = lf_addActive(50011, "XY998", 0.0, LiveAcPhase::parked, 2, "A388");
    neighbour.halfWingspan = 0.0215;
    stand(2).occupied = true;
    // An A388 on stand 1 would touch that neighbour, so it is erased and stand 1 stays unmarked.
    // The C172 that follows fits and parks.
    LiveAc& big = bornAt(40071, "DLH71", stand(1).position, "A388");
    lf_trySpawn(big);
    EXPECT_TRUE(big.eraseNow);
    EXPECT_FALSE(stand(1).occupied);
    // A small one fits beside it.
    LiveAc& small = bornAt(40072, "DLH72", stand(1).position, "C172");
    lf_trySpawn(small);
    EXPECT_EQ(small.phase, LiveAcPhase::parked);
}

// Respawned as another aircraft on its stand: it gives the stand up and takes it again.
TEST_P(BornOnTheGround, RespawnedOnItsOwnStand) {
    LiveAc& ac = bornAt(40085, "DLH85", stand(2).position);
    // The aircraft already holds stand 2, which is marked occupied. Its respawn heading of 1.0
    // rad, not the stand heading, becomes its heading.
    ac.standId = 2;
    stand(2).occupied = true;
    ac.respawnHeading = 1.0;
    lf_trySpawn(ac);
    EXPECT_EQ(ac.phase, LiveAcPhase::parked);
    EXPECT_EQ(ac.standId, 2u);
    EXPECT_TRUE(stand(2).occupied);
    EXPECT_DOUBLE_EQ(ac.heading, 1.0);
}

TEST_P(BornOnTheGround, TwoNewbornsForOneStand) {
    LiveAc& first = bornAt(40080, "DLH80", stand(6).position);
    LiveAc& second = bornAt(40081, "DLH81", stand(6).position);
    // The first newborn takes stand 6. The second, at the same position, finds the stand taken, so
    // it taxis with no stand.
    lf_trySpawn(lf_live(40080));
    lf_trySpawn(lf_live(40081));
    EXPECT_EQ(lf_live(40080).phase, LiveAcPhase::parked);
    EXPECT_EQ(lf_live(40081).phase, LiveAcPhase::taxi);
    EXPECT_EQ(lf_live(40081).standId, 0u);
    (void)first;
    (void)second;
}

TEST_P(BornOnTheGround, ParkLimitMakesRoomForTheNewborn) {
    // A limit of two parked aircraft, both filled by OLD1 and OLD2.
    h.park->setMaxParked(2);
    LiveAc& a = lf_addActive(50020, "OLD1", 0.0, LiveAcPhase::parked, 1);
    LiveAc& b = lf_addActive(50021, "OLD2", 0.0, LiveAcPhase::parked, 3);
    // The smaller parkedSince value marks the aircraft parked longest, so OLD1 is removed to make
    // room and OLD2 stays active.
    a.parkedSince = 0;
    b.parkedSince = 1000;
    LiveAc& ac = bornAt(40090, "DLH90", stand(5).position);
    lf_trySpawn(ac);
    EXPECT_EQ(lf_live(40090).phase, LiveAcPhase::parked);
    EXPECT_EQ(lf_live(50020).status, LiveAcStatus::removingfromsim);  // the longest parked
    EXPECT_EQ(lf_live(50021).status, LiveAcStatus::active);
}

// ---- keeping clear of the user aircraft ----------------------------------------

TEST(AvoidUser, EachThresholdOnTheGroundAndInTheAir) {
    COLLISION_USER_GND.value.store(true);
    COLLISION_USER_AIR.value.store(true);
    struct Case {
        const char* what;
        bool userOnGround;
        double userGs, userAboveGround, userHeadingDeg;
        bool avoiding;          // avoidingUser before
        double northNm, eastNm;  // the front point from the user
        bool airborne;
        double pointGs, pointAltitude;
        double bearingToNextDeg;
        bool result;
    };
    // Metres are converted to nm, so for example the 140 m case places the point 140 / 1852 ≈
    // 0.0756 nm east.
    const double m = 1.0 / 1852.0;  // one metre in nm
    // The pairs bracket each threshold: 140 and 160 m on the ground, 490 and 510 m once avoiding
    // is already set, 0.5 and 0.7 nm abeam in the air. A point 3500 ft above, or 7 nm along the
    // line, is not avoided. An aircraft already avoiding keeps avoiding in the air with nothing
    // near.
    const Case cases[] = {
        {"ground: 140 m", true, 0, 0, 0, false, 0, 140 * m, false, 0, 0, 0, true},
        {"ground: 160 m", true, 0, 0, 0, false, 0, 160 * m, false, 0, 0, 0, false},
        {"ground: airborne point near", true, 0, 0, 0, false, 0, 50 * m, true, 150, 500, 0, false},
        {"ground avoiding: user moves 9 kt", true, 9, 0, 0, true, 0, 2, false, 0, 0, 0, true},
        {"ground avoiding: point moves 9 kt", true, 7, 0, 0, true, 0, 2, false, 9, 0, 0, true},
        {"ground avoiding: 490 m", true, 7, 0, 0, true, 0, 490 * m, false, 0, 0, 0, true},
        {"ground avoiding: 510 m, still", true, 7, 0, 0, true, 0, 510 * m, false, 0, 0, 0, false},
        {"air: 2 nm abeam crossing", false, 250, 5000, 0, false, 0, 2, true, 250, 5000, 0, false},
        {"air: moving along the line", false, 250, 5000, 0, false, 0, 2, true, 250, 5000, 90, true},
        {"air: 0.5 nm abeam", false, 250, 5000, 0, false, 0, 0.5, true, 250, 5000, 0, true},
        {"air: 0.7 nm abeam", false, 250, 5000, 0, false, 0, 0.7, true, 250, 5000, 0, false},
        {"air: 3500 ft above", false, 250, 5000, 0, false, 0, 0.5, true, 250, 8500, 0, false},
        {"air: 7 nm along the line", false, 250, 5000, 0, false, 0, 7, true, 250, 5000, 90, false},
        {"air user low: ground point 90 m abeam", false, 120, 500, 0, false, 0, 0.05, false, 0, 0, 0, true},
        {"air user low: ground point 185 m abeam", false, 120, 500, 0, false, 0, 0.1, false, 0, 0, 0, false},
        {"air user high: ground point near", false, 120, 1500, 0, false, 0, 0.05, false, 0, 0, 0, false},
        {"air: nothing near, avoiding", false, 250, 5000, 0, true, 0, 20, true, 250, 5000, 0, true},
    };
    for (const Case& c : cases) {
        TrafficHarness h(kCentre);
        userOnGround.store(c.userOnGround);
        userAircraft.latitude = kCentre.lat;
        userAircraft.longitude = kCentre.lon;
        userAircraft.groundSpeed = c.userGs;
        userAircraft.altitude = 5000;
        userAircraft.altAboveGround = c.userAboveGround;
        userAircraft.heading = c.userHeadingDeg * kDegToRad;
        LiveAc& ac = lf_add(40100, "DLH100",
                            {lf_point(c.northNm, c.eastNm, c.pointAltitude, c.pointGs, c.airborne),
                             lf_point(c.northNm, c.eastNm, c.pointAltitude, c.pointGs, c.airborne, kDue + 300)});
        ac.avoidingUser = c.avoiding;
        ac.bearingToNext = c.bearingToNextDeg * kDegToRad;
        EXPECT_EQ(lf_avoidUserAircraft(ac), c.result) << c.what;
        // When the user is avoided the path loses a point (2 points become 1); otherwise both
        // points stay.
        EXPECT_EQ(ac.path.size(), c.result ? 1u : 2u) << c.what;
        // userOnGround is global, so it is reset after every case.
        userOnGround.store(false);
    }
    COLLISION_USER_GND.value.store(false);
    TrafficHarness h(kCentre);
    userOnGround.store(true);
    // A still ground point 0.01 nm from the user on the ground, with the ground rule switched off.
    LiveAc& ac = lf_add(40101, "DLH101", {lf_point(0, 0.01, 0, 0, false), lf_point(0, 0.01, 0, 0, false, kDue)});
    EXPECT_FALSE(lf_avoidUserAircraft(ac));  // the ground rule switched off
    userOnGround.store(false);
    COLLISION_USER_GND.value.store(COLLISION_USER_GND.defaultValue);
    COLLISION_USER_AIR.value.store(COLLISION_USER_AIR.defaultValue);
}

TEST(AvoidUser, AGroundPointIsMeasuredFromTheHeadingLineOnEitherSide) {
    COLLISION_USER_AIR.value.store(true);
    struct Case {
        double userHeadingDeg;
        double northNm, eastNm;  // the ground point from the user
        bool result;             // within 500 ft of the heading line
    };
    // The distance is measured across the heading line: 0.05 nm is about 304 ft and 0.1 nm about
    // 608 ft, on either side of the 500 ft limit. In the last case, heading 270 with the point 0.1
    // nm east, the point lies on the line behind the user, so the line counts in both directions.
    const Case cases[] = {
        {0, 0, 0.05, true},        // right of the heading, 304 ft
        {0, 0, -0.05, true},       // left, 304 ft
        {0, 0, 0.1, false},        // right, 608 ft
        {0, 0, -0.1, false},       // left, 608 ft
        {10, 0, -0.1, false},      // 100 degrees left of the heading, 598 ft
        {350, 0, 0.1, false},      // 100 degrees right, 598 ft
        {350, 0.5, 0.088, false},  // 20 degrees right, 1056 ft
        {10, 0.5, -0.088, false},  // 20 degrees left, 1056 ft
        {350, 0.5, -0.03, true},   // 7 degrees right, 350 ft
        {270, 0, 0.1, true},       // behind the user, on the line
    };
    for (const Case& c : cases) {
        TrafficHarness h(kCentre);
        userOnGround.store(false);
        userAircraft.latitude = kCentre.lat;
        userAircraft.longitude = kCentre.lon;
        // The user is airborne low, 500 ft above the ground at 120 kt, the case in which ground
        // points near its line are avoided.
        userAircraft.groundSpeed = 120;
        userAircraft.altitude = 500;
        userAircraft.altAboveGround = 500;
        userAircraft.heading = c.userHeadingDeg * kDegToRad;
        LiveAc& ac = lf_add(40102, "DLH102",
                            {lf_point(c.northNm, c.eastNm, 0, 0, false),
                             lf_point(c.northNm, c.eastNm, 0, 0, false, kDue + 300)});
        EXPECT_EQ(lf_avoidUserAircraft(ac), c.result)
            << "heading " << c.userHeadingDeg << ", point " << c.northNm << " nm north, " << c.eastNm << " nm east";
    }
    COLLISION_USER_AIR.value.store(COLLISION_USER_AIR.defaultValue);
}

// ---- respawn -----------------------------------------------------------------------

TEST(Respawn, RouteRegistrationAndCallsignRulesWithGuidChangesOnAndOff) {
    struct Case {
        const char* what;
        const char* origin;        // the aircraft's origin before
        const char* recOrigin;
        const char* recDestination;
        const char* recCallsign;
        const char* recRegistration;
        bool changed;  // respawns with GUID_CHANGES on
        bool rejected;  // false whatever GUID_CHANGES says
    };
    // "changed" marks the reports that respawn the aircraft when GUID_CHANGES is on. A route to
    // the park airport under either of its codes (TEST or TST) is not a change, and neither is a
    // callsign equal to the registration. A ghost callsign is rejected in both modes.
    const Case cases[] = {
        {"same report", "EDDF", "EDDF", "EGLL", "DLH1", "DAIBL", false, false},
        {"a new route", "EDDF", "LSZH", "LFPG", "DLH1", "DAIBL", true, false},
        {"the way back to the park airport (IATA)", "TEST", "EGLL", "TST", "DLH1", "DAIBL", false, false},
        {"the way back to the park airport (ICAO)", "TST", "EGLL", "TEST", "DLH1", "DAIBL", false, false},
        {"a route filled", "", "EDDF", "", "DLH1", "DAIBL", true, false},
        {"another aircraft by the database", "EDDF", "", "", "DLH1", "DABYA", true, false},
        {"database entry of another airline's callsign", "EDDF", "", "", "BAW1", "DABYA", true, false},
        {"database entry, no callsign", "EDDF", "", "", "", "DABYA", false, false},
        {"a new callsign", "EDDF", "", "", "DLH2", "", true, false},
        {"the callsign is the registration", "EDDF", "", "", "DAIBL", "", false, false},
        {"the ghost form of a living callsign", "EDDF", "", "", "DLH1_", "", false, true},
    };
    for (const bool guid : {true, false}) {
        for (const Case& c : cases) {
            TrafficHarness h(kCentre);
            // A fake park airport one degree north of the centre; the cases treat TEST and TST as
            // its codes.
            h.park = std::make_unique<test::FakeParkAirport>(LatLon{kCentre.lat + 1, kCentre.lon}, 0.0);
            h.addRegistration("DABYA", {"DLH", "B744", "", false});
            GUID_CHANGES.value.store(guid);
            LiveAc& ac = lf_addActive(40200, "DLH1", 1.0);
            ac.airline = "DLH";
            ac.registration = "DAIBL";
            ac.origin = c.origin;
            ac.destination = "EGLL";
            ac.liveryTitle = "ZZZ A320 livery";
            TrafficRecord r;
            r.id = 40200;
            r.origin = c.recOrigin;
            r.destination = c.recDestination;
            r.callsign = c.recCallsign;
            r.registration = c.recRegistration;
            // The check returns true only when the aircraft neither respawns nor is rejected.
            const bool result = lf_checkRespawn(ac, r);
            const std::string what = fmt::format("{} (GUID_CHANGES {})", c.what, guid);
            const bool respawns = guid && c.changed;
            EXPECT_EQ(result, !respawns && !c.rejected) << what;
            EXPECT_EQ(ac.status == LiveAcStatus::liveryrespawn, respawns) << what;
            if (respawns) {
                // A respawn queues the old object id for removal and sets the status to
                // liveryrespawn.
                EXPECT_EQ(liveTraffic.removalIds.back(), ac.objectId) << what;
            }
            if (std::string(c.what) == "another aircraft by the database") {
                EXPECT_EQ(ac.registration, "DABYA") << what;
                // Respawned as the other aircraft; without respawns it stays as it is.
                EXPECT_EQ(ac.phase, guid ? LiveAcPhase::birth : LiveAcPhase::flying) << what;
                EXPECT_EQ(ac.liveryTitle.empty(), guid) << what;
                EXPECT_EQ(ac.sizeCategory,
                          static_cast<uint32_t>(guid ? SizeCategory::Heavy : SizeCategory::Large))
                    << what;
            }
        }
    }
    GUID_CHANGES.value.store(GUID_CHANGES.defaultValue);
}

TEST(Respawn, BufferedAircraftTakesTheRecordsTexts) {
    TrafficHarness h(kCentre);
    LiveAc& ac = lf_add(40300, "DLH1", {lf_point(0, 0, 5000, 250, true)});
    TrafficRecord r;
    r.origin = "EDDF";
    r.callsign = "DLH9";
    // A buffered aircraft has no object yet, so it simply takes the record's texts and stays
    // buffered.
    EXPECT_TRUE(lf_checkRespawn(ac, r));
    EXPECT_EQ(ac.origin, "EDDF");
    EXPECT_EQ(ac.callsign, "DLH9");
    EXPECT_EQ(ac.status, LiveAcStatus::buffer);
}

TEST(Respawn, ARespawnedAircraftIsCreatedAgainWithItsNewLivery) {
    TrafficHarness h(kCentre);
    h.addRegistration("DABYA", {"DLH", "B744", "", false});
    GUID_CHANGES.value.store(true);
    rtstandin::Flight f;
    f.id = 40400;
    f.callsign = "DLH44";
    f.type = "A320";
    f.registration = "DAIBL";
    // Thirty reports 5 s apart, each 0.003 degrees farther north; from the 21st report on (i ==
    // 20) the registration is DABYA, which the database maps to a B744.
    for (int i = 0; i < 30; ++i) {
        if (i == 20) f.registration = "DABYA";
        h.addTraffic(i * 5.0, rtstandin::trafficDatagram(f, kCentre.lat + 0.003 * i, kCentre.lon, 5000, 0, 0, 250,
                                                          false, 1000.0 + i * 5));
    }
    h.run(15000);
    std::vector<std::string> titles;
    for (const CreateAcRequest& r : h.sim.creations)
        if (r.key == 40400) titles.push_back(r.containerTitle);
    // Exactly two creations: first with the A320 livery, then, after the respawn, with the B744
    // livery.
    EXPECT_EQ(titles, (std::vector<std::string>{"ZZZ A320 livery", "ZZZ B744 livery"}));
    // The harness must then empty its traffic within 20000 ticks without any violation, and
    // GUID_CHANGES is restored afterwards.
    EXPECT_TRUE(h.runUntilEmpty(20000));
    EXPECT_TRUE(h.violations.empty()) << h.violations.front();
    GUID_CHANGES.value.store(GUID_CHANGES.defaultValue);
}

}  // namespace
}  // namespace vorn
