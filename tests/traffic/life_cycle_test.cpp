// The life cycle of live aircraft in the deterministic harness: adding,
// pacing, activation, refusals, removals, orphans, and whole scenarios.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "aircraft/matching_bookkeeping.h"
#include "core/run_flags.h"
#include "core/settings.h"
#include "support/livery_records.h"
#include "support/sim_link_fixture.h"
#include "support/traffic_harness.h"
#include "trajectory.h"
#include "traffic/adding_path.h"
#include "traffic/incoming_traffic.h"
#include "traffic/live_aircraft.h"
#include "traffic/live_lookups.h"
#include "traffic/live_traffic.h"
#include "traffic/livery_respawn.h"
#include "traffic/traffic_driver.h"
#include "traffic/udp_readers.h"
#include "traffic/unanswered_requests.h"

namespace vorn {
namespace {

using test::TrafficHarness;

const LatLon kCentre{47.0, 8.0};

// One airborne report of a flight near the centre.
std::string lf_report(uint32_t id, const std::string& callsign, double timestamp, double latOffset = 0.0,
                      double groundSpeed = 250.0, double track = 90.0, const std::string& type = "A320") {
    rtstandin::Flight f;
    f.id = id;
    f.callsign = callsign;
    f.type = type;
    f.registration = "REG" + std::to_string(id % 1000);
    return rtstandin::trafficDatagram(f, kCentre.lat + latOffset, kCentre.lon, 5000, 0, track, groundSpeed, false,
                                      timestamp);
}

// Two reports of a flight 5 s apart: a newborn needs more than one point.
void lf_addFlight(TrafficHarness& h, double at, uint32_t id, const std::string& callsign, double timestamp,
                  double latOffset = 0.0, const std::string& type = "A320") {
    h.addTraffic(at, lf_report(id, callsign, timestamp, latOffset, 250.0, 90.0, type));
    h.addTraffic(at + 5.0, lf_report(id, callsign, timestamp + 5.0, latOffset + 0.005, 250.0, 90.0, type));
}

LiveAc& lf_live(uint32_t id) {
    LiveAc* ac = gf_findLiveAc(id);
    if (!ac) throw std::runtime_error(fmt::format("no live aircraft {}", id));
    return *ac;
}

// Feeds reports until the aircraft is active.
void lf_bringToActive(TrafficHarness& h, uint32_t id) {
    for (int i = 0; i < 20000 && !(gf_findLiveAc(id) && gf_findLiveAc(id)->status == LiveAcStatus::active); ++i)
        h.run(1);
}

TEST(LifeCycle, FiftyOverflightsEnterAndLeaveTheRangeAndLeaveNothingBehind) {
    TrafficHarness h(kCentre, 20.0);
    rtstandin::TrajectoryFile file;
    for (uint32_t i = 0; i < 50; ++i) {
        rtstandin::Flight f;
        f.id = 400000 + i;
        f.callsign = fmt::format("TST{}", 100 + i);
        f.type = i % 5 == 0 ? "B744" : "A320";
        f.registration = fmt::format("D-A{:03}", i);
        f.startSeconds = 8.0 * i;
        // Straight through the range, each on its own heading.
        const double angle = 2 * 3.141592653589793 * i / 50.0;
        const double dLat = 0.5 * std::cos(angle), dLon = 0.7 * std::sin(angle);
        f.points.push_back({kCentre.lat - dLat, kCentre.lon - dLon, 35000, 450, false, 0});
        f.points.push_back({kCentre.lat + dLat, kCentre.lon + dLon, 35000, 450, false, 0});
        file.flights.push_back(f);
    }
    for (const auto& e : rtstandin::generateTraffic(file, 1.7e9)) h.addTraffic(e.offset, e.datagram);

    size_t most = 0;
    while (h.trafficLeft() && h.tick() < 300000) {
        h.run(100);
        most = std::max(most, liveTraffic.liveAircraft.size());
    }
    EXPECT_TRUE(h.violations.empty()) << h.violations.front();
    EXPECT_GE(h.sim.creations.size(), 50u);
    EXPECT_GT(most, 5u);
    EXPECT_TRUE(h.runUntilEmpty(20000));
    EXPECT_TRUE(liveTraffic.liveAircraft.empty());
    EXPECT_TRUE(h.sim.objects.empty());
}

TEST(LifeCycle, ArrivalWithDelayedAppearancesAndAPausedSimulationEndsClean) {
    const LatLon eddf{50.0379, 8.5622};
    TrafficHarness h(eddf, 40.0);
    h.park = std::make_unique<test::FakeParkAirport>(eddf, 364.0);
    h.sim.parkElevationFt = 364.0;
    h.sim.appearDelayTicks = 100;  // within the adding2sim bound (50 + 100 + 200 < 400)
    // The arrival stops at its stand: it waits a minute for more reports, then goes.
    MAX_HOLDING_MINUTES.value.store(1);
    const auto scripts = std::filesystem::path(CORVANE_SOURCE_DIR) / "tools" / "realtraffic_standin" / "scripts";
    for (const char* name : {"arrival.traj", "helicopter.traj"}) {
        for (const auto& e : rtstandin::generateTraffic(rtstandin::readTrajectoryFile(scripts / name), 1.7e9))
            if (!e.isQnh()) h.addTraffic(e.offset, e.datagram);
    }
    h.run(6000);
    ASSERT_FALSE(liveTraffic.liveAircraft.empty());
    h.paused = true;
    h.run(1000);
    h.paused = false;
    while (h.trafficLeft()) h.run(100);
    EXPECT_TRUE(h.runUntilEmpty(30000));
    EXPECT_TRUE(h.violations.empty()) << h.violations.front();
    EXPECT_GE(h.sim.creations.size(), 1u);
    EXPECT_GT(h.sim.positionSets, 1000u);
    MAX_HOLDING_MINUTES.value.store(MAX_HOLDING_MINUTES.defaultValue);
}

TEST(LifeCycle, PacingLiveCreationFirstThenStaticOneRemovalPerTenTicks) {
    TrafficHarness h(kCentre);
    h.run(1);
    while (h.tick() % 50 != 1) h.run(1);
    CreateAcRequest live, stat;
    live.key = 20001;
    live.callsign = "L1";
    stat.key = 7;
    stat.callsign = "S1*";
    liveTraffic.pendingLiveCreations.push_back(live);
    liveTraffic.pendingStaticCreations.push_back(stat);
    liveTraffic.removalIds = {501, 502, 503};
    h.run(50);  // through the next 50-tick
    ASSERT_EQ(h.sim.creations.size(), 1u);
    EXPECT_EQ(h.sim.creations[0].key, 20001u);  // live first, static not on the same tick
    h.run(50);
    ASSERT_EQ(h.sim.creations.size(), 2u);
    EXPECT_EQ(h.sim.creations[1].key, 7u);
    EXPECT_EQ(h.sim.creationTicks[1] - h.sim.creationTicks[0], 50u);
    // (the objects made for the two requests are orphans, removed after them)
    ASSERT_GE(h.sim.removalTicks.size(), 3u);
    EXPECT_EQ(h.sim.removalTicks[1] - h.sim.removalTicks[0], 10u);
    EXPECT_EQ(h.sim.removalTicks[2] - h.sim.removalTicks[1], 10u);
    liveTraffic.staticAircraft.clear();
}

TEST(LifeCycle, ActivationTwoHundredStepsWithTwoToggles) {
    TrafficHarness h(kCentre);
    lf_addFlight(h, 0.0, 30001, "DLH1", 1000.0);
    uint32_t appearedAt = 0;
    for (int i = 0; i < 10000 && !appearedAt; ++i) {
        h.run(1);
        if (!liveTraffic.appearedObjects.empty()) appearedAt = h.tick() - 1;
    }
    ASSERT_NE(appearedAt, 0u);
    LiveAc& ac = lf_live(30001);
    EXPECT_EQ(ac.status, LiveAcStatus::adding2sim);
    EXPECT_EQ(ac.cgHeight, 0.0);
    h.run(kActivationSteps - 2);
    EXPECT_EQ(lf_live(30001).status, LiveAcStatus::adding2sim);
    h.run(1);
    EXPECT_EQ(lf_live(30001).status, LiveAcStatus::active);
    EXPECT_EQ(lf_live(30001).cgHeight, 8.0);  // the static data arrived meanwhile
    ASSERT_EQ(h.sim.toggles.size(), 2u);
    EXPECT_EQ(h.sim.toggles[1].first - h.sim.toggles[0].first, 50u);
    // The starting configuration: the seven lights, each once, before the flight
    // movement sets its own (the low-altitude lights follow on the same tick).
    std::vector<uint32_t> lights;
    for (const auto& e : h.sim.clientEvents)
        if (e.objectId == lf_live(30001).objectId && e.eventId >= 207 && e.eventId <= 213) lights.push_back(e.eventId);
    ASSERT_GE(lights.size(), 7u);
    lights.resize(7);
    std::sort(lights.begin(), lights.end());
    EXPECT_EQ(lights, (std::vector<uint32_t>{207, 208, 209, 210, 211, 212, 213}));
    EXPECT_TRUE(h.violations.empty()) << h.violations.front();
}

TEST(LifeCycle, RemovalDuringActivationHappensRightAfterIt) {
    TrafficHarness h(kCentre);
    lf_addFlight(h, 0.0, 30002, "DLH2", 1000.0);
    for (int i = 0; i < 10000 && liveTraffic.appearedObjects.empty(); ++i) h.run(1);
    ASSERT_FALSE(liveTraffic.appearedObjects.empty());
    h.run(20);
    removeAircraftFromSim(lf_live(30002));
    EXPECT_TRUE(lf_live(30002).removeWhenActive);
    removeAircraftFromSim(lf_live(30002));  // a second call changes nothing
    EXPECT_TRUE(liveTraffic.removalIds.empty());
    for (int i = 0; i < 1000 && lf_live(30002).removeWhenActive; ++i) h.run(1);
    EXPECT_EQ(lf_live(30002).status, LiveAcStatus::removingfromsim);
    EXPECT_EQ(h.sim.toggles.size(), 2u);  // activated first, with its two toggles
    EXPECT_TRUE(h.runUntilEmpty(1000));
    EXPECT_TRUE(h.violations.empty()) << h.violations.front();
}

TEST(LifeCycle, LostLinkRemovesEveryLiveAircraft) {
    TrafficHarness h(kCentre);
    for (int i = 0; i < 3; ++i) {
        h.addTraffic(i * 2.0, lf_report(30010, "DLH10", 1000.0 + i * 2, 0.01 * i));
        h.addTraffic(i * 2.0, lf_report(30011, "DLH11", 1000.0 + i * 2, 0.05 + 0.01 * i));
    }
    lf_bringToActive(h, 30010);
    ASSERT_EQ(lf_live(30010).status, LiveAcStatus::active);

    gf_removeLiveAircraftForLostLink();
    for (const LiveAc& ac : liveTraffic.liveAircraft) {
        EXPECT_NE(ac.status, LiveAcStatus::active) << ac.id;
        if (ac.status == LiveAcStatus::adding2sim) {
            EXPECT_TRUE(ac.removeWhenActive) << ac.id;
        }
    }
    EXPECT_TRUE(h.runUntilEmpty(20000));
    EXPECT_TRUE(h.sim.objects.empty());
    EXPECT_TRUE(h.violations.empty()) << h.violations.front();
}

TEST(LifeCycle, ACreationTheSimulatorDoesNotAnswerInTimeIsWithdrawnAndItsLateObjectRemoved) {
    struct Case {
        const char* what;
        bool neverAnswers;
        uint32_t appearDelayTicks;
        bool activated;
    };
    const Case cases[] = {
        {"never answered", true, 0, false},
        {"answered after the bound", false, kSimAnswerTicks + 500, false},
        {"answered late within the bound", false, kSimAnswerTicks - 500, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrafficHarness h(kCentre);
        h.sim.neverAnswerCreations = c.neverAnswers;
        h.sim.appearDelayTicks = c.appearDelayTicks;
        for (int i = 0; i < 4; ++i) h.addTraffic(i * 5.0, lf_report(30050, "LATE1", 1000.0 + i * 5, 0.01 * i));
        bool activated = false;
        h.afterTick = [&] {
            const LiveAc* ac = gf_findLiveAc(30050);
            activated |= ac && ac->status == LiveAcStatus::active;
        };
        EXPECT_TRUE(h.runUntilEmpty(20000));
        ASSERT_EQ(h.sim.creations.size(), 1u);
        EXPECT_EQ(activated, c.activated);
        EXPECT_TRUE(h.sim.objects.empty());
        EXPECT_EQ(h.sim.removalTicks.size(), c.neverAnswers ? 0u : 1u);
        EXPECT_TRUE(h.violations.empty()) << h.violations.front();
    }
}

TEST(LifeCycle, SpawnedAircraftGetsTheMatchedTitleAndARefusedTitleIsNeverAskedForAgain) {
    TrafficHarness h(kCentre);
    h.sim.refusedTitles = {"ZZZ A320 livery"};
    lf_addFlight(h, 0.0, 30003, "DLH3", 1000.0);
    h.run(1);
    EXPECT_FALSE(stopRequested.load());  // the user-position request is the fake simulator's
    for (int i = 0; i < 10000 && h.sim.creations.empty(); ++i) h.run(1);
    h.run(2);
    ASSERT_EQ(h.sim.creations.size(), 1u);
    EXPECT_EQ(h.sim.creations[0].containerTitle, "ZZZ A320 livery");
    EXPECT_EQ(gf_findLiveAc(30003), nullptr);
    EXPECT_EQ(uncreatableTitles, (std::vector<std::string>{"ZZZ A320 livery"}));
    EXPECT_TRUE(h.sim.objects.empty());

    // Another A320 finds no other livery: it is listed as unmatched and never
    // created; a B738 is created under its own matched title.
    const double later = h.tick() * 0.01 + 1.0;  // seconds, 10 ms ticks
    lf_addFlight(h, later, 30005, "DLH5", 1000.0 + later);
    lf_addFlight(h, later, 30006, "DLH6", 1000.0 + later, 0.01, "B738");
    for (int i = 0; i < 10000 && h.sim.objects.empty(); ++i) h.run(1);
    for (const CreateAcRequest& c : h.sim.creations) EXPECT_NE(c.key, 30005u);
    EXPECT_EQ(gf_findLiveAc(30005), nullptr);
    EXPECT_EQ(unmatchedAircraft.size(), 1u);
    ASSERT_EQ(h.sim.objects.size(), 1u);
    EXPECT_EQ(h.sim.objects.begin()->second.title, "ZZZ B738 livery");
    EXPECT_EQ(h.sim.objects.begin()->second.key, 30006u);
    EXPECT_EQ(uncreatableTitles.size(), 1u);
}

// At depth 2 only the airline's own liveries and, for a private aircraft, the
// liveries without an airline are tried: both need the airline the spawn
// gives the aircraft (the callsign's, else "PVT").
TEST(LifeCycle, SpawnedAircraftIsMatchedUnderItsCallsignsAirlineOrAsPrivate) {
    TrafficHarness h(kCentre);
    test::buildLiveryTables({{"DLH", "A320", "DLH A320 livery", "", 0, false},
                             {"ZZZ", "A320", "ZZZ A320 livery", "", 0, false},
                             {"ZZZ", "C172", "ZZZ C172 livery", "", 0, false}});
    MATCHING_DEPTH.value.store(2);
    for (const double at : {0.0, 5.0}) {
        h.addTraffic(at, lf_report(30021, "DLH21", 1000.0 + at, 0.001 * at));
        h.addTraffic(at, lf_report(30022, "HBABC", 1000.0 + at, 0.02 + 0.0005 * at, 120.0, 90.0, "C172"));
    }
    h.run(1);
    stopRequested.store(false);
    for (int i = 0; i < 10000 && h.sim.creations.size() < 2; ++i) h.run(1);
    MATCHING_DEPTH.value.store(4);
    ASSERT_EQ(h.sim.creations.size(), 2u);
    for (const CreateAcRequest& c : h.sim.creations)
        EXPECT_EQ(c.containerTitle, c.key == 30021 ? "DLH A320 livery" : "ZZZ C172 livery") << c.key;
    EXPECT_EQ(lf_live(30021).airline, "DLH");
    EXPECT_EQ(lf_live(30022).airline, "PVT");
}

TEST(LifeCycle, LiveryRespawnGoesBackToBufferOnItsRemovalAndKeepsItsPath) {
    TrafficHarness h(kCentre);
    for (int i = 0; i < 5; ++i) h.addTraffic(i * 10.0, lf_report(30004, "DLH4", 1000.0 + i * 10, 0.01 * i));
    lf_bringToActive(h, 30004);
    LiveAc& ac = lf_live(30004);
    ASSERT_EQ(ac.status, LiveAcStatus::active);
    const uint32_t object = ac.objectId;
    const size_t pathSize = ac.path.size();
    ac.status = LiveAcStatus::liveryrespawn;
    liveTraffic.removalIds.push_back(object);
    for (int i = 0; i < 20 && lf_live(30004).objectId != 0; ++i) h.run(1);
    EXPECT_EQ(lf_live(30004).status, LiveAcStatus::buffer);
    EXPECT_EQ(lf_live(30004).objectId, 0u);
    EXPECT_EQ(lf_live(30004).throttleIndex, 5u);
    EXPECT_EQ(lf_live(30004).flapsIndex, 4u);
    EXPECT_GE(lf_live(30004).path.size(), pathSize);
}

TEST(LifeCycle, ARemovalTheSimulatorNeverReportsIsTakenAsDoneAfterTheBound) {
    for (const bool respawn : {true, false}) {
        SCOPED_TRACE(respawn ? "livery respawn" : "removal");
        TrafficHarness h(kCentre);
        h.sim.loseRemovalReports = true;
        for (int i = 0; i < 12; ++i) h.addTraffic(i * 5.0, lf_report(30005, "DLH5", 1000.0 + i * 5, 0.01 * i));
        lf_bringToActive(h, 30005);
        ASSERT_EQ(lf_live(30005).status, LiveAcStatus::active);
        const uint32_t object = lf_live(30005).objectId;
        if (respawn)
            liveryRespawn(lf_live(30005));
        else
            removeAircraftFromSim(lf_live(30005));
        for (int i = 0; i < 20 && h.sim.objects.count(object); ++i) h.run(1);
        ASSERT_EQ(h.sim.objects.count(object), 0u);
        // Its reports are dropped while it waits for the report of the removal.
        h.run(kSimAnswerTicks - 10);
        ASSERT_NE(gf_findLiveAc(30005), nullptr);
        EXPECT_EQ(lf_live(30005).objectId, object);
        h.run(20);
        if (respawn) {
            // Created again from where it was, under its new livery.
            ASSERT_NE(gf_findLiveAc(30005), nullptr);
            EXPECT_NE(lf_live(30005).objectId, object);
            lf_bringToActive(h, 30005);
            EXPECT_EQ(lf_live(30005).status, LiveAcStatus::active);
            EXPECT_EQ(h.sim.creations.size(), 2u);
        } else {
            EXPECT_EQ(gf_findLiveAc(30005), nullptr);
        }
        EXPECT_TRUE(h.violations.empty()) << h.violations.front();
        liveTraffic = LiveTraffic{};
    }
}

TEST(LifeCycle, RemovalTableByStatus) {
    TrafficHarness h(kCentre);
    TrafficRecord r;
    r.type = "A320";
    const auto make = [&](uint32_t id, const std::string& callsign, LiveAcStatus status, uint32_t objectId) -> LiveAc& {
        r.id = id;
        r.callsign = callsign;
        AircraftData d(r);
        d.id = id;
        LiveAc& ac = liveTraffic.liveAircraft.emplace_back(r.point(), std::move(d), 0.0);
        ac.status = status;
        ac.objectId = objectId;
        return ac;
    };
    const auto request = [](uint32_t key, const std::string& callsign) {
        CreateAcRequest q;
        q.key = key;
        q.callsign = callsign;
        liveTraffic.pendingLiveCreations.push_back(q);
    };
    liveTraffic.liveAircraft.reserve(16);
    LiveAc& buffered = make(20001, "A1", LiveAcStatus::buffer, 0);
    LiveAc& queued = make(20002, "SAME", LiveAcStatus::adding2sim, 0);
    LiveAc& twin = make(20003, "SAME", LiveAcStatus::adding2sim, 0);  // same callsign, keeps its request
    LiveAc& sent = make(20004, "A4", LiveAcStatus::adding2sim, 0);
    LiveAc& active = make(20005, "A5", LiveAcStatus::active, 150);
    LiveAc& noObject = make(20006, "A6", LiveAcStatus::active, 0);
    request(20002, "SAME");
    request(20003, "SAME");

    const test::LogMark log;
    for (LiveAc* ac : {&buffered, &queued, &sent, &active, &noObject}) removeAircraftFromSim(*ac);
    EXPECT_TRUE(buffered.eraseNow);
    EXPECT_TRUE(queued.eraseWithdrawn);
    ASSERT_EQ(liveTraffic.pendingLiveCreations.size(), 1u);
    EXPECT_EQ(liveTraffic.pendingLiveCreations.front().key, 20003u);
    EXPECT_FALSE(twin.eraseWithdrawn);
    EXPECT_TRUE(sent.removeWhenActive);
    EXPECT_EQ(sent.status, LiveAcStatus::adding2sim);
    EXPECT_EQ(active.status, LiveAcStatus::removingfromsim);
    EXPECT_EQ(liveTraffic.removalIds, (std::deque<uint32_t>{150}));
    EXPECT_EQ(noObject.status, LiveAcStatus::removingfromsim);
    EXPECT_TRUE(noObject.eraseNow);
    EXPECT_NE(log.text().find("removeAircraftFromSim removing act A6"), std::string::npos);
    EXPECT_NE(log.text().find("with objectid=0 ?"), std::string::npos);

    lf_updateAllLiveAc();  // the flagged records go
    std::vector<uint32_t> left;
    for (const LiveAc& ac : liveTraffic.liveAircraft) left.push_back(ac.id);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<uint32_t>{20003, 20004, 20005}));
    liveTraffic = LiveTraffic{};
}

TEST(LifeCycle, IncomingFilters) {
    TrafficHarness h(kCentre);
    TrafficRecord first;
    first.id = 30010;
    first.callsign = "F1";
    first.type = "A320";
    first.timestamp = 1000.0;
    first.groundSpeed = 100;
    first.track = 90;
    first.airborne = true;
    first.altitude = 5000;
    lf_processIncoming(first);
    ASSERT_NE(gf_findLiveAc(30010), nullptr);
    struct Row {
        const char* what;
        double dt, gs, lastGs, track;
        bool airborne;
        bool kept;
    };
    const std::vector<Row> rows = {
        {"same timestamp", 0.0, 100, 100, 120, true, false},
        {"0.5 s newer", 0.5, 100, 100, 120, true, false},
        {"6 kt after 100 kt... x10 jump the other way", 5, 1000, 100, 120, true, false},
        {"6 kt after 100 kt", 5, 6, 100, 120, true, false},
        {"4 kt after 80 kt", 5, 4, 80, 120, true, false},
        {"450 kt straight after 1.9 s", 1.9, 450, 450, 90, true, false},
        {"450 kt straight after 2.0 s", 2.0, 450, 450, 90, true, true},
        {"450 kt, track 359.5 against 0.3: straight", 1.9, 450, 450, 359.5, true, false},
        {"10 kt taxi straight after 3.8 s", 3.8, 10, 10, 90, false, false},
        {"10 kt taxi straight after 3.9 s", 3.9, 10, 10, 90, false, true},
        {"standing after 15 s", 15.0, 0, 0, 90, false, false},
        {"standing after 15.1 s", 15.1, 0, 0, 90, false, true},
        {"turning", 1.5, 450, 450, 100, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        LiveAc& ac = lf_live(30010);
        ac.status = LiveAcStatus::active;
        // An aircraft under way where the report fits: only the filters decide.
        ac.setPhase(row.airborne ? LiveAcPhase::flying : LiveAcPhase::taxi);
        ac.onGround = !row.airborne;
        ac.path.clear();
        PathPoint last;
        last.groundSpeed = row.lastGs;
        last.track = row.track > 300 ? 0.3 : 90;
        ac.path.push_back(last);
        ac.lastRecordTime = 1000.0;
        TrafficRecord r = first;
        r.timestamp = 1000.0 + row.dt;
        r.lat = 0.01;
        r.groundSpeed = row.gs;
        r.track = row.track;
        r.airborne = row.airborne;
        lf_processIncoming(r);
        EXPECT_EQ(lf_live(30010).path.size(), row.kept ? 2u : 1u);
    }
    EXPECT_DOUBLE_EQ(gf_trackDifference(359, 1), 2.0);
    EXPECT_DOUBLE_EQ(gf_trackDifference(10, 350), 20.0);
    liveTraffic = LiveTraffic{};
}

TEST(LifeCycle, FarthestLiveTiesGoToTheFirstAndTheLimitRemovesTheFarthest) {
    TrafficHarness h(kCentre);
    TrafficRecord r;
    r.type = "A320";
    const auto make = [&](uint32_t id, double distanceNm) {
        r.id = id;
        r.callsign = "C" + std::to_string(id);
        AircraftData d(r);
        d.id = id;
        LiveAc& ac = liveTraffic.liveAircraft.emplace_back(r.point(), std::move(d), 0.0);
        ac.status = LiveAcStatus::active;
        ac.objectId = id - 20000 + 100;
        ac.lat = kCentre.lat + distanceNm / 60.0;
        ac.lon = kCentre.lon;
    };
    make(20001, 5.0);
    make(20002, 10.0);
    make(20003, 10.05);  // within 0.1 nm of the first: the first wins
    make(20004, 2.0);
    EXPECT_TRUE(lf_removeFarthestLive(12.0));
    EXPECT_FALSE(lf_removeFarthestLive(3.0));
    EXPECT_EQ(lf_live(20002).status, LiveAcStatus::removingfromsim);
    EXPECT_EQ(lf_live(20003).status, LiveAcStatus::active);

    const int32_t saved = MAX_LIVE_SEL.value.load();
    MAX_LIVE_SEL.value.store(MAX_LIVE_SEL.choices.back());
    gf_enforceMaxLive();
    EXPECT_EQ(lf_live(20003).status, LiveAcStatus::active);  // the largest choice removes nothing
    lf_live(20002).status = LiveAcStatus::active;
    MAX_LIVE_SEL.value.store(MAX_LIVE_SEL.choices.front());
    const int32_t limit = MAX_LIVE_SEL.value.load();
    gf_enforceMaxLive();
    const auto active = std::count_if(liveTraffic.liveAircraft.begin(), liveTraffic.liveAircraft.end(),
                                      [](const LiveAc& ac) { return ac.status == LiveAcStatus::active; });
    EXPECT_EQ(active, std::min<int64_t>(4, limit));
    if (limit < 4) {
        EXPECT_EQ(lf_live(20002).status, LiveAcStatus::removingfromsim);
    }
    MAX_LIVE_SEL.value.store(saved);
    liveTraffic = LiveTraffic{};
}

TEST(LifeCycle, OrphanObjectsAreRemoved) {
    TrafficHarness h(kCentre);
    // A kind-0 report whose key no record has.
    gf_pushSimObjectEvent({700, 99999, 0, SimObjectEventKind::OwnLiveAppeared, 0, 0});
    h.sim.objects[700] = {99999, "GHOST", "", 0, 0, 0, false};
    // An aircraft that appears after its record is gone.
    lf_addFlight(h, 0.0, 30020, "GONE1", 1000.0);
    for (int i = 0; i < 10000 && liveTraffic.appearedObjects.size() < 1; ++i) h.run(1);
    ASSERT_EQ(liveTraffic.appearedObjects.size(), 1u);
    const uint32_t gone = liveTraffic.appearedObjects.front().objectId;
    liveTraffic.liveAircraft.clear();
    // An object id below 3 for a waiting aircraft: not ours, the aircraft waits again.
    TrafficRecord r;
    r.id = 30021;
    r.callsign = "LOW1";
    r.type = "A320";
    AircraftData d(r);
    d.id = r.id;
    liveTraffic.liveAircraft.emplace_back(r.point(), std::move(d), 0.0).status = LiveAcStatus::adding2sim;
    gf_pushSimObjectEvent({2, 30021, 0, SimObjectEventKind::OwnLiveAppeared, 0, 0});
    gf_processAddingStack();
    EXPECT_EQ(lf_live(30021).status, LiveAcStatus::buffer);
    EXPECT_EQ(lf_live(30021).objectId, 0u);
    EXPECT_EQ(liveTraffic.removalIds.back(), 2u);
    liveTraffic.liveAircraft.clear();
    h.run(kActivationSteps + 100);
    const auto removed = [&](uint32_t id) { return h.sim.objects.count(id) == 0; };
    EXPECT_TRUE(removed(700));
    EXPECT_TRUE(removed(gone));
    liveTraffic = LiveTraffic{};
}

TEST(LifeCycle, TickCounterWrapsSafely) {
    TrafficHarness h(kCentre);
    trafficTick.store(UINT32_MAX - 1000);
    lf_addFlight(h, 0.0, 30030, "WRAP1", 1000.0);
    // Queued near the top, due after the wrap: spawned 30 s later, not at once.
    h.run(10);
    ASSERT_NE(gf_findLiveAc(30030), nullptr);
    EXPECT_LT(lf_live(30030).path.front().dueTick, 3000u);
    EXPECT_EQ(lf_live(30030).status, LiveAcStatus::buffer);
    lf_bringToActive(h, 30030);
    EXPECT_EQ(lf_live(30030).status, LiveAcStatus::active);
    EXPECT_LT(h.tick(), 10000u);  // went round
    EXPECT_TRUE(h.violations.empty()) << h.violations.front();
}

TEST(LifeCycle, SpawnedAircraftWithoutCallsignGoesBackToBuffer) {
    TrafficHarness h(kCentre);
    TrafficRecord r;
    r.id = 30040;
    r.type = "A320";
    r.registration = "D-NOCS";
    AircraftData d(r);
    d.id = r.id;
    liveTraffic.liveAircraft.emplace_back(r.point(), std::move(d), 0.0).status = LiveAcStatus::adding2sim;
    liveTraffic.spawnedIds.push_back(30040);
    const test::LogMark log;
    h.run(1);
    EXPECT_EQ(lf_live(30040).status, LiveAcStatus::buffer);
    EXPECT_TRUE(liveTraffic.pendingLiveCreations.empty());
    EXPECT_NE(log.text().find("lf_handleAddingStack"), std::string::npos);
    EXPECT_NE(log.text().find("objectid = 0?"), std::string::npos);
    liveTraffic = LiveTraffic{};
}

}  // namespace
}  // namespace vorn
