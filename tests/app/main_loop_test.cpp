#include "app/main_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/panel/panel_requests.h"
#include "core/panel/panel_state.h"
#include "core/run_control/run_state.h"
#include "core/run_flags.h"
#include "core/settings.h"
#include "core/traffic_time.h"
#include "simlink/sim_dispatch.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_state.h"
#include "support/fake_sim.h"
#include "support/settings_file.h"
#include "traffic/loop_state.h"

namespace vorn {
namespace {

using std::chrono::milliseconds;
using Calls = std::vector<std::string>;

// Records what the loop asks for; queries answer from its fields.
class RecordingDriver final : public LoopDriver {
public:
    Calls calls;
    int addingStackRuns = 0;
    int pausedAddingStackRuns = 0;
    std::vector<AircraftView> live;
    std::vector<AircraftView> statics;
    std::deque<uint32_t> duplicateIds;
    bool standNamed = false;
    bool parkingBusy = false;
    bool parkingOn = false;
    // Called at every per-wake drive (tests use it to make wakes late).
    std::function<void()> onAddingStack;

    void handleAddingStack() override {
        ++addingStackRuns;
        if (onAddingStack) onAddingStack();
    }
    void processAddingStack() override { ++pausedAddingStackRuns; }
    std::vector<AircraftView> liveAircraft() override { return live; }
    std::vector<AircraftView> staticAircraft() override { return statics; }
    AircraftCounts counts() override { return {}; }
    void removeAircraftFromSim(uint32_t id) override { calls.push_back("remove " + std::to_string(id)); }
    void removeAircraftAtStand() override { calls.push_back("removeAircraftAtStand"); }
    std::optional<uint32_t> takeDuplicateCheckId() override {
        if (duplicateIds.empty()) return std::nullopt;
        const uint32_t id = duplicateIds.front();
        duplicateIds.pop_front();
        return id;
    }
    void checkDuplicatesOf(uint32_t id) override { calls.push_back("checkDuplicatesOf " + std::to_string(id)); }
    void flushStaticAircraft() override { calls.push_back("flushStaticAircraft"); }
    void collisionAvoidanceWithStatic(uint32_t id) override {
        calls.push_back("collisionWithStatic " + std::to_string(id));
    }
    void setTrafficReferencePosition(const LatLon&) override { calls.push_back("reference"); }
    void queueParkedNavLights(bool on) override { calls.push_back(on ? "navLights 1" : "navLights 0"); }
    void enforceMaxLive() override { calls.push_back("enforceMaxLive"); }
    void checkReadersAlive() override { calls.push_back("checkReadersAlive"); }
    void collectCallsigns() override { calls.push_back("collectCallsigns"); }
    void sendQs123(int64_t) override { calls.push_back("sendQs123"); }
    void sendOwnPosition() override { calls.push_back("sendOwnPosition"); }
    void handleParkAirports(bool initial) override {
        calls.push_back(initial ? "handleParkAirports(1)" : "handleParkAirports(0)");
    }
    // Called at every tick of running traffic; counted apart from the calls.
    void handleParkAirportAnswers() override { ++answerChecks; }
    int answerChecks = 0;
    bool reservedStandNamed() override { return standNamed; }
    bool checkReservedStand(std::string& message) override {
        calls.push_back("checkReservedStand");
        if (whileCheckingStand) whileCheckingStand();
        message = "stand rechecked";
        return true;
    }
    std::function<void()> whileCheckingStand;
    bool staticParkingBusy() override { return parkingBusy; }
    void setStaticParkingBusy() override { calls.push_back("setStaticParkingBusy"); }
    bool staticParkingOn() override { return parkingOn; }
    bool parkAirportHasStands() override { return true; }
    void adjustParking() override { calls.push_back("adjustParking"); }
    void putParkAirportFirst(const std::string& code, const LatLon&) override { calls.push_back("first " + code); }
    void logUnmatchedAircraft() override { calls.push_back("logUnmatchedAircraft"); }
    void clearUnmatchedAircraft() override { calls.push_back("clearUnmatchedAircraft"); }
    void liveryMatchingSummary() override { calls.push_back("liveryMatchingSummary"); }
    void clearRequestedLiveryTitles() override { calls.push_back("clearRequestedLiveryTitles"); }
    void clearLiveryTables() override { calls.push_back("clearLiveryTables"); }
    void updateAutoRange() override { calls.push_back("updateAutoRange"); }
};

// Time moves only when the loop sleeps (or a test moves it).
class FakeClock final : public LoopClock {
public:
    time_point now() override {
        // A loop that only ever reads the clock would never end: it closes.
        if (++reads > kMostReads) windowClosed = true;
        return current;
    }
    static constexpr size_t kMostReads = 1'000'000;
    size_t reads = 0;
    void sleepFor(milliseconds duration) override {
        sleeps.push_back(duration);
        current += duration + oversleep;
        if (onSleep) onSleep(sleeps.size());
    }
    time_point current{};
    // How much later than asked each sleep ends (a busy machine).
    milliseconds oversleep{0};
    std::vector<milliseconds> sleeps;
    std::function<void(size_t)> onSleep;
};

AircraftView lf_aircraft(uint32_t id, std::string callsign, std::string registration, bool onGround, bool active) {
    AircraftView ac;
    ac.id = id;
    ac.callsign = std::move(callsign);
    ac.registration = std::move(registration);
    ac.onGround = onGround;
    ac.active = active;
    return ac;
}

class MainLoopTest : public test::SettingsFileTest {
protected:
    void SetUp() override {
        SettingsFileTest::SetUp();
        lf_resetMainLoopState();
        simRunning = true;
        simRequestFailed = false;
        oneSecondTick = false;
        userOnGround = false;
        userHalfWingspan = std::nan("");
        professionalEdition = false;
        for (auto* flag : {&rereadRequest, &flushStaticRequest, &blockCallsignRequest, &staticRenewalPending,
                           &navLightsRequest, &enforceMaxLiveRequest, &clearLiveryTablesRequest, &autoRangeRequest,
                           &clearUnmatchedRequest})
            flag->store(false);
        AUTO_RANGE.value = true;
        INITIAL_LOAD_ONLY.value = false;
        COLLISION_USER_AIR.value = false;
        COLLISION_USER_GND.value = false;
        COLLISION_LIVE_PARKED_GND.value = false;
        mainWindow.trafficReaderLight = kReaderDataArriving;
        mainWindow.qnhReaderLight = kReaderDataArriving;
        secondCount = 0;
    }
    // The ground collision test switched on, the user on the ground at
    // 47 N 8 E and static aircraft 3 at the same place.
    void userOnGroundAtAStaticAircraft() {
        COLLISION_USER_GND.value = true;
        userOnGround = true;
        userAircraft.latitude = 47.0;
        userAircraft.longitude = 8.0;
        AircraftView stand = lf_aircraft(3, "X*", "", true, true);
        stand.position = LatLon{47.0, 8.0};
        driver.statics = {stand};
    }
    void TearDown() override {
        lf_resetMainLoopState();
        simRunning = false;
        staticRenewalPending = false;
        SettingsFileTest::TearDown();
    }

    // The calls of the one-second tick that brings the count to n.
    Calls second(int32_t n) {
        secondCount = n - 1;
        driver.calls.clear();
        oneSecondTick = true;
        EXPECT_TRUE(lf_tick(driver));
        return driver.calls;
    }
    static bool loopIsRunning() {
        std::lock_guard lock(loopMutex);
        return loopRunning;
    }
    long logCount(const std::string& ending) const {
        const auto lines = newLogLines();
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.size() >= ending.size() && line.compare(line.size() - ending.size(), ending.size(), ending) == 0;
        });
    }

    RecordingDriver driver;
};

TEST_F(MainLoopTest, EachCountedSecondRunsItsOwnTasks) {
    // A live aircraft on the ground with a static duplicate: the 61st second removes it.
    driver.live = {lf_aircraft(20001, "DLH4", "D-AIBA", true, true)};
    driver.statics = {lf_aircraft(7, "DLH4*", "", true, true)};
    struct Row {
        int32_t n;
        Calls calls;
    };
    const Calls quarter = {"reference"};
    const Calls halfMinute = {"reference", "updateAutoRange"};
    const Calls twentyMinutes = {"reference", "updateAutoRange", "logUnmatchedAircraft"};
    const Row rows[] = {
        {1, {}},
        {7, {}},
        {15, quarter},
        {16, {"handleParkAirports(0)"}},
        {30, halfMinute},
        {45, quarter},
        {59, {"checkReadersAlive"}},
        {60, halfMinute},
        {61, {"remove 7"}},
        {240, halfMinute},  // also a multiple of 16
        {915, quarter},  // also a multiple of 61
        {944, {"handleParkAirports(0)", "checkReadersAlive"}},  // 16 x 59
        {3599, {"checkReadersAlive", "remove 7"}},  // 59 x 61
        {1200, twentyMinutes},
        {86400, {"reference", "updateAutoRange", "logUnmatchedAircraft", "liveryMatchingSummary",
                 "clearRequestedLiveryTitles"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.n);
        EXPECT_EQ(second(row.n), row.calls);
    }
    // The count starts again after a day.
    EXPECT_EQ(secondCount.load(), 0);
    EXPECT_EQ(second(1), Calls{});
}

TEST_F(MainLoopTest, UnmatchedAircraftAreForgottenAtTheHalfMinuteAfterTheRequest) {
    AUTO_RANGE.value = false;
    clearUnmatchedRequest = true;
    EXPECT_EQ(second(15), (Calls{"reference"}));
    EXPECT_EQ(second(30), (Calls{"reference", "clearUnmatchedAircraft"}));
    EXPECT_FALSE(clearUnmatchedRequest.load());
    EXPECT_EQ(second(60), (Calls{"reference"}));
}

TEST_F(MainLoopTest, MinutesToTheNextRenewalAreShownEveryMinute) {
    const std::pair<int32_t, int> rows[] = {{60, 19}, {120, 18}, {1140, 1}, {1200, 20}, {1260, 19}};
    for (const auto& [n, minutes] : rows) {
        SCOPED_TRACE(n);
        second(n);
        EXPECT_EQ(mainWindow.renewalMinutes.load(), minutes);
    }
    mainWindow.renewalMinutes = 0;
    second(90);
    EXPECT_EQ(mainWindow.renewalMinutes.load(), 0);
}

TEST_F(MainLoopTest, StaticRenewalRunsInTwoStagesFifteenSecondsApart) {
    driver.parkingOn = true;
    AUTO_RANGE.value = false;
    // Every twenty minutes a renewal is asked for.
    EXPECT_EQ(second(1200), (Calls{"reference", "logUnmatchedAircraft"}));
    EXPECT_TRUE(staticRenewalPending.load());
    EXPECT_EQ(second(1215), (Calls{"reference", "setStaticParkingBusy", "collectCallsigns"}));
    EXPECT_TRUE(gf_staticRenewalStage());
    // No park-airport check while the second stage is due.
    EXPECT_EQ(second(1216), Calls{});
    EXPECT_EQ(second(1230), (Calls{"reference", "adjustParking"}));
    EXPECT_FALSE(staticRenewalPending.load());
    EXPECT_FALSE(gf_staticRenewalStage());
    EXPECT_EQ(second(1232), Calls{"handleParkAirports(0)"});
    EXPECT_EQ(second(1245), Calls{"reference"});

    // INITIAL_LOAD_ONLY or static parking off: no renewal.
    INITIAL_LOAD_ONLY.value = true;
    second(2400);
    EXPECT_FALSE(staticRenewalPending.load());
    INITIAL_LOAD_ONLY.value = false;
    driver.parkingOn = false;
    second(2400);
    EXPECT_FALSE(staticRenewalPending.load());
}

TEST_F(MainLoopTest, QuarterMinuteServesTheLinkTheStandAndAWaitingReread) {
    professionalEdition = true;
    driver.standNamed = true;
    rereadRequest = true;
    driver.parkingBusy = true;
    AUTO_RANGE.value = false;
    EXPECT_EQ(second(15), (Calls{"reference", "sendQs123", "removeAircraftAtStand"}));
    EXPECT_TRUE(rereadRequest.load());
    driver.parkingBusy = false;
    EXPECT_EQ(second(29), Calls{});
    EXPECT_EQ(second(30), (Calls{"reference", "sendQs123", "removeAircraftAtStand", "checkReservedStand"}));
    EXPECT_FALSE(rereadRequest.load());
    EXPECT_TRUE(logHas("stand rechecked"));
}

// A Re-read click that comes while the last one is served (its button was
// enabled again) is served at the next chance, not cleared with the last one.
TEST_F(MainLoopTest, ARereadClickedWhileTheLastIsServedWaitsForTheNext) {
    AUTO_RANGE.value = false;
    rereadRequest = true;
    driver.whileCheckingStand = [] { rereadRequest.store(true); };
    second(15);
    EXPECT_TRUE(rereadRequest.load());
    driver.whileCheckingStand = nullptr;
    second(30);
    EXPECT_FALSE(rereadRequest.load());
}

TEST_F(MainLoopTest, StalledReaderIsCheckedOnEveryQuarterMinute) {
    AUTO_RANGE.value = false;
    mainWindow.qnhReaderLight = kReaderNoData;
    EXPECT_EQ(second(45), (Calls{"reference", "checkReadersAlive"}));
}

TEST_F(MainLoopTest, OneSecondServesQueueFlushAndBlockedCallsign) {
    driver.duplicateIds = {20001, 20002};
    flushStaticRequest = true;
    blockCallsignRequest = true;
    BLOCK_CALLSIGN.assign("BAW1");
    driver.live = {lf_aircraft(20001, "BAW1", "", false, false), lf_aircraft(20002, "BAW1", "", false, true),
                   lf_aircraft(20003, "BAW1", "", false, true)};
    // Ids are served one a second, whether their aircraft still exists or not.
    EXPECT_EQ(second(1), (Calls{"checkDuplicatesOf 20001", "flushStaticAircraft", "remove 20002"}));
    EXPECT_FALSE(flushStaticRequest.load());
    EXPECT_FALSE(blockCallsignRequest.load());
    EXPECT_TRUE(INITIAL_LOAD_ONLY.value.load());
    EXPECT_EQ(second(2), Calls{"checkDuplicatesOf 20002"});
    EXPECT_EQ(second(3), Calls{});

    BLOCK_CALLSIGN.assign("");
    blockCallsignRequest = true;
    EXPECT_EQ(second(4), Calls{});
    EXPECT_FALSE(blockCallsignRequest.load());
}

TEST_F(MainLoopTest, GroundCollisionWaitsForTheWingSpanAndAMovedUser) {
    userOnGroundAtAStaticAircraft();
    // Unknown wing span of the user aircraft: no test at all.
    EXPECT_EQ(second(1), Calls{});
    userHalfWingspan = 0.01;
    EXPECT_EQ(second(2), Calls{"remove 3"});
    // The user aircraft has not moved: the static aircraft are not tested again.
    EXPECT_EQ(second(3), Calls{});
    userAircraft.latitude = 47.00001;
    EXPECT_EQ(second(4), Calls{"remove 3"});
    // A live aircraft on the ground close by goes first.
    AircraftView live = lf_aircraft(20009, "AFR1", "", true, true);
    live.position = LatLon{47.00001, 8.0};
    driver.live = {live};
    userAircraft.latitude = 47.0;
    EXPECT_EQ(second(5), Calls{"remove 20009"});
    userAircraft = {};
}

TEST_F(MainLoopTest, AModelReplyWithoutASpanLeavesTheGroundCollisionTestOut) {
    userOnGroundAtAStaticAircraft();
    userHalfWingspan = 0.01;
    EXPECT_EQ(second(1), Calls{"remove 3"});
    // The simulator names a model for which no span is known.
    const auto reply = test::gf_msgData(false, kReqUserModel, 1, kDefUserModel, test::Block().text("B738", 32).bytes());
    lf_dispatchProc(reply.data(), static_cast<uint32_t>(reply.size()), nullptr);
    userAircraft.latitude = 47.00001;
    EXPECT_EQ(second(2), Calls{});
    userAircraft = {};
}

TEST_F(MainLoopTest, TaxiingLiveAircraftThatMovedAreKeptClearOfTheStatics) {
    COLLISION_LIVE_PARKED_GND.value = true;
    AircraftView moved = lf_aircraft(20001, "A", "", true, true);
    moved.taxiOrParking = true;
    moved.movedSinceCheck = true;
    AircraftView still = moved;
    still.id = 20002;
    still.movedSinceCheck = false;
    AircraftView airborne = moved;
    airborne.id = 20003;
    airborne.onGround = false;
    driver.live = {moved, still, airborne};
    EXPECT_EQ(second(1), Calls{});  // no static aircraft
    driver.statics = {lf_aircraft(1, "B*", "", true, true)};
    EXPECT_EQ(second(2), Calls{"collisionWithStatic 20001"});
}

TEST_F(MainLoopTest, WindowRequestsAreServedOnTheNextWake) {
    navLightsRequest = true;
    enforceMaxLiveRequest = true;
    clearLiveryTablesRequest = true;
    autoRangeRequest = true;
    gf_requestDestination("EDDF", LatLon{50.03, 8.57});
    EXPECT_TRUE(lf_tick(driver));
    EXPECT_EQ(driver.calls.size(), 5u);
    EXPECT_EQ(driver.calls.back(), "first EDDF");
    driver.calls.clear();
    EXPECT_TRUE(lf_tick(driver));
    EXPECT_EQ(driver.calls, Calls{});
}

TEST_F(MainLoopTest, PausedFlightKeepsOnlyItsChoresAndResumesOnTheNextSecond) {
    {
        std::lock_guard lock(loopMutex);
        loopRunning = true;
    }
    simRunning = false;
    secondCount = 40;
    for (int poll = 0; poll < 250; ++poll) ASSERT_TRUE(lf_tick(driver));
    EXPECT_EQ(logCount(" Flight not running"), 1);
    EXPECT_FALSE(loopIsRunning());
    EXPECT_EQ(driver.addingStackRuns, 0);
    EXPECT_EQ(driver.pausedAddingStackRuns, 250);
    // About once a second: the position line.
    EXPECT_EQ(std::count(driver.calls.begin(), driver.calls.end(), "sendOwnPosition"), 2);
    EXPECT_EQ(secondCount.load(), 40);

    simRunning = true;
    EXPECT_TRUE(lf_tick(driver));
    EXPECT_EQ(logCount(" Flight resumed"), 0);
    oneSecondTick = true;
    EXPECT_TRUE(lf_tick(driver));
    EXPECT_EQ(logCount(" Flight resumed"), 1);
    EXPECT_TRUE(loopIsRunning());
    EXPECT_EQ(secondCount.load(), 41);
    EXPECT_EQ(driver.addingStackRuns, 2);

    // A failed request pauses the flight as well.
    simRequestFailed = true;
    EXPECT_TRUE(lf_tick(driver));
    EXPECT_EQ(logCount(" Flight not running"), 2);
}

TEST_F(MainLoopTest, StopIsSeenOnTheNextWake) {
    for (auto* flag : {&stopRequested, &windowClosed}) {
        for (const bool running : {true, false}) {
            SCOPED_TRACE(running);
            simRunning = running;
            RecordingDriver d;
            EXPECT_TRUE(lf_tick(d));
            flag->store(true);
            EXPECT_FALSE(lf_tick(d));
            flag->store(false);
        }
    }
}

TEST_F(MainLoopTest, LoopWakesEveryTenMillisecondsAndEndsOnTheWakeAfterAStop) {
    FakeClock clock;
    const auto start = clock.current;
    // The 3rd wake comes 4 ms late; a one-second tick arrives before the 6th
    // sleep; the close click during the 8th sleep.
    driver.onAddingStack = [&] {
        if (driver.addingStackRuns == 3) clock.current += milliseconds(4);
    };
    clock.onSleep = [&](size_t count) {
        if (count == 6) oneSecondTick = true;
        if (count == 8) windowClosed = true;
    };
    lf_mainLoop(driver, clock);
    windowClosed = false;
    EXPECT_EQ(driver.calls.front(), "handleParkAirports(1)");
    EXPECT_EQ(driver.calls[1], "checkReadersAlive");
    EXPECT_EQ(clock.sleeps, (std::vector<milliseconds>{milliseconds(10), milliseconds(10), milliseconds(6),
                                                        milliseconds(10), milliseconds(10), milliseconds(10),
                                                        milliseconds(10), milliseconds(10)}));
    EXPECT_EQ(clock.current - start, milliseconds(80));
    EXPECT_EQ(driver.addingStackRuns, 8);
    EXPECT_TRUE(loopIsRunning());
}

TEST_F(MainLoopTest, ALateWakeCatchesUpTheTicksItMissedSoTrafficTimeKeepsToTheClock) {
    // A busy machine: every sleep ends 45 ms late, one tick stalls 250 ms
    // (a send, a lock, a page fault), and the simulator's one-second data
    // arrives during a sleep each second. A paused second is not made up;
    // the close click comes after 10 s of the clock.
    FakeClock clock;
    clock.oversleep = milliseconds(45);
    const auto start = clock.current;
    auto nextSecond = start + milliseconds(1000);
    std::optional<FakeClock::time_point> pausedAt;
    driver.onAddingStack = [&] {
        if (driver.addingStackRuns == 50) clock.current += milliseconds(250);
    };
    clock.onSleep = [&](size_t) {
        if (clock.current >= nextSecond) {
            oneSecondTick = true;
            nextSecond += milliseconds(1000);
        }
        if (!pausedAt && clock.current - start >= milliseconds(5500)) {
            simRunning = false;
            pausedAt = clock.current;
        }
        if (!simRunning && clock.current - *pausedAt >= milliseconds(1000)) simRunning = true;
        if (clock.current - start >= milliseconds(10'000)) windowClosed = true;
    };
    lf_mainLoop(driver, clock);
    windowClosed = false;
    // 10 s less the paused second, a tick each 10 ms: none lost to the late
    // wakes, the stall or the one-second work, none made up for the pause
    // (give or take the late wakes at the pause and at the end).
    EXPECT_NEAR(driver.addingStackRuns, 900, 12);
    EXPECT_GT(driver.pausedAddingStackRuns, 10);
}

TEST_F(MainLoopTest, AWakeWithLessThanItsSleepStepToGoRunsItsTickRatherThanSpinning) {
    // Each tick takes 9.5 ms: after it less than a millisecond is left to the
    // next one, which gf_sleepUntil does not sleep.
    FakeClock clock;
    const auto start = clock.current;
    driver.onAddingStack = [&] {
        clock.current += std::chrono::microseconds(9500);
        if (clock.current - start >= milliseconds(1000)) windowClosed = true;
    };
    lf_mainLoop(driver, clock);
    windowClosed = false;
    EXPECT_NEAR(driver.addingStackRuns, 100, 1);
    // A few clock reads a wake, not a spin.
    EXPECT_LT(clock.reads, 1000u);
}

TEST(TickScheduleTest, RunsEveryTickWhoseTimeHasComeAndGivesUpABacklogBeyondItsBound) {
    using std::chrono::milliseconds;
    const TickSchedule::time_point t0{};
    struct Wake {
        milliseconds at;
        int32_t ticks;
        milliseconds nextTick;
        uint64_t givenUp;
    };
    // On time, a little late, 35 ms late (three missed), early (nothing due),
    // 0.9 s late (at most 50 a wake, the rest on the next wake), then 10 s
    // late (all but 300 ticks given up).
    const Wake wakes[] = {{milliseconds(0), 1, milliseconds(10), 0},
                          {milliseconds(10), 1, milliseconds(20), 0},
                          {milliseconds(24), 1, milliseconds(30), 0},
                          {milliseconds(65), 4, milliseconds(70), 0},
                          {milliseconds(69), 0, milliseconds(70), 0},
                          {milliseconds(960), 50, milliseconds(570), 0},
                          {milliseconds(961), 40, milliseconds(970), 0},
                          {milliseconds(962), 0, milliseconds(970), 0},
                          {milliseconds(10'970), 50, milliseconds(8'480), 701}};
    TickSchedule schedule(kLoopPeriod);
    schedule.restart(t0);
    for (const Wake& w : wakes) {
        SCOPED_TRACE(w.at.count());
        EXPECT_EQ(schedule.takeDue(t0 + w.at), w.ticks);
        EXPECT_EQ(schedule.nextTick(), t0 + w.nextTick);
        EXPECT_EQ(schedule.takeGivenUp(), w.givenUp);
    }
    // A restart counts from its first tick on.
    schedule.restart(t0 + milliseconds(20'000));
    EXPECT_EQ(schedule.takeDue(t0 + milliseconds(19'999)), 0);
    EXPECT_EQ(schedule.takeDue(t0 + milliseconds(20'000)), 1);
}

TEST_F(MainLoopTest, SleepUntilRoundsUpAndSkipsLessThanAMillisecond) {
    FakeClock clock;
    gf_sleepUntil(clock, clock.current + std::chrono::microseconds(900));
    EXPECT_TRUE(clock.sleeps.empty());
    gf_sleepUntil(clock, clock.current + std::chrono::microseconds(2300));
    EXPECT_EQ(clock.sleeps, std::vector<milliseconds>{milliseconds(3)});
}

}  // namespace
}  // namespace vorn
