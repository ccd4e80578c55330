// The SimClient thread against the simulator stand-in under Wine, with
// assertions on the stand-in's journal.
#include <windows.h>
#include <pthread.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include <fmt/format.h>

#include "core/panel/panel_state.h"
#include "core/panel/status_line.h"
#include "core/paths.h"
#include "core/run_control/exit_reason.h"
#include "core/run_flags.h"
#include "simlink/flight_plan.h"
#include "simlink/sim_client.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_queues.h"
#include "simlink/sim_state.h"
#include "simlink/simconnect/simconnect.h"
#include "support/files.h"
#include "support/sim_link_fixture.h"
#include "support/standin_win.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

std::vector<json> packetsOf(const std::vector<json>& journal, const std::string& function) {
    std::vector<json> out;
    for (const json& e : journal)
        if (e.value("event", "") == "packet" && e.value("function", "") == function) out.push_back(e["fields"]);
    return out;
}

// A stand-in on its own TCP port, reached through SimConnect.cfg in the
// current folder (an address other than 127.0.0.1 keeps the library from
// falling back to the default pipe of some other stand-in).
class SimClientWine : public testing::Test {
protected:
    void SetUp() override { test::gf_resetSimLinkState(); }
    void TearDown() override {
        stop();
        // The SimClient thread closed the connection it opened.
        EXPECT_EQ(gf_openSimConnectCount(), 0u);
        std::error_code ec;
        std::filesystem::remove(std::filesystem::current_path() / "SimConnect.cfg", ec);
    }

    void startStandIn(const std::string& args = "") {
        standIn = std::make_unique<test::StandIn>(test::freshDir(), "--pipe none --tcp4 0 " + args);
        ASSERT_TRUE(standIn->ready());
        test::writeFile(std::filesystem::current_path() / "SimConnect.cfg",
                        "[SimConnect]\r\nProtocol=IPv4\r\nAddress=localhost\r\nPort=" +
                            std::to_string(standIn->tcp4Port()) + "\r\n");
    }
    void start(const std::string& args = "") {
        startStandIn(args);
        gf_initSimClient(5);
        thread = std::jthread(gf_simClientThread);
    }
    void stop() {
        if (thread.joinable()) {
            thread.request_stop();
            thread.join();
        }
    }
    bool setUpDone() const {
        return standIn->waitForJournal(
            [](const json& e) { return e.value("function", "") == "SetNotificationGroupPriority"; });
    }
    // Asks for the user position and waits until its reply is in, the user
    // object's id (stored last) with it.
    UserAircraftData userFix(double expectedLatitude) {
        gf_requestUserAcPosition();
        auto latest = [] {
            std::lock_guard lock(simQueueMutex);
            return latestUserData;
        };
        test::gf_waitUntil(
            [&] { return std::fabs(latest().latitude - expectedLatitude) < 1e-9 && userObjectId.load() != 0; }, 5s);
        return latest();
    }
    void worker(const std::function<SimResult(SimHandle)>& call) {
        std::lock_guard lock(simQueueMutex);
        EXPECT_EQ(call(simConnectHandle.load()), kSimOk);
    }
    json objects() {
        const std::string reply = standIn->control("objects");
        if (reply.rfind("ok ", 0) != 0) return json::array();
        return json::parse(reply.substr(3));
    }

    test::LogMark log;
    std::unique_ptr<test::StandIn> standIn;
    std::jthread thread;
};

TEST_F(SimClientWine, SetUpMatchesTheRegistrationTablesInOrder) {
    start();
    ASSERT_TRUE(setUpDone());
    const auto journal = standIn->journal();

    std::vector<std::pair<uint32_t, std::string>> subscriptions;
    for (const json& f : packetsOf(journal, "SubscribeToSystemEvent"))
        subscriptions.emplace_back(f["eventId"], f["eventName"]);
    EXPECT_EQ(subscriptions, (std::vector<std::pair<uint32_t, std::string>>{
                                 {201, "Sim"}, {202, "ObjectAdded"}, {203, "ObjectRemoved"},
                                 {205, "PositionChanged"}, {206, "FlightLoaded"}, {204, "Frame"}}));

    struct Datum {
        uint32_t definition;
        std::string name, units;
        uint32_t type;
        bool operator==(const Datum&) const = default;
    };
    std::vector<Datum> data;
    for (const json& f : packetsOf(journal, "AddToDataDefinition")) {
        data.push_back({f["definitionId"], f["datumName"], f["unitsName"], f["datumType"]});
        EXPECT_EQ(f["epsilon"].get<float>(), 0.0f);
        EXPECT_EQ(f["datumId"].get<uint32_t>(), 0xFFFFFFFFu);
    }
    const std::vector<Datum> expected{
        {407, "TITLE", "", 11},
        {408, "ATC MODEL", "", 6},
        {409, "SIM ON GROUND", "Bool", 2},
        {402, "Plane Latitude", "degree", 4},
        {402, "Plane Longitude", "degree", 4},
        {402, "Plane Pitch degrees", "radians", 4},
        {402, "Plane Bank degrees", "radians", 4},
        {402, "Plane Heading degrees true", "radians", 4},
        {402, "Plane Altitude", "feet", 4},
        {402, "Vertical Speed", "feet per second", 4},
        {402, "Airspeed True", "knots", 4},
        {403, "Plane Latitude", "degree", 4},
        {403, "Plane Longitude", "degree", 4},
        {403, "Plane Pitch degrees", "radians", 4},
        {403, "Plane Bank degrees", "radians", 4},
        {403, "Plane Heading degrees true", "radians", 4},
        {403, "Plane Altitude", "feet", 4},
        {403, "Plane Alt Above Ground", "feet", 4},
        {403, "Ground Velocity", "knots", 4},
        {403, "ZULU TIME", "Seconds", 2},
        {403, "ZULU DAY OF YEAR", "Number", 2},
        {403, "ZULU YEAR", "Number", 2},
        {403, "LIGHT STATES", "Mask", 2},
        {405, "Static CG to Ground", "feet", 4},
        {405, "Static Pitch", "radians", 4},
        {406, "Light On States", "Mask", 2},
        {404, "Plane Alt Above Ground", "feet", 4},
        {404, "Ground Altitude", "feet", 4},
        {404, "SIM ON GROUND", "Bool", 2},
        {404, "ATC ID", "", 6},
        {401, "SPOILERS HANDLE POSITION", "percent", 4},
        {401, "GENERAL ENG THROTTLE LEVER POSITION:1", "percent", 4},
        {401, "GENERAL ENG THROTTLE LEVER POSITION:2", "percent", 4},
    };
    EXPECT_EQ(data, expected);

    std::vector<std::pair<uint32_t, std::string>> mappings;
    for (const json& f : packetsOf(journal, "MapClientEventToSimEvent"))
        mappings.emplace_back(f["eventId"], f["eventName"]);
    EXPECT_EQ(mappings, (std::vector<std::pair<uint32_t, std::string>>{
                            {220, "GEAR_SET"}, {221, "ENGINE_AUTO_START"}, {222, "ENGINE_AUTO_SHUTDOWN"},
                            {223, "THROTTLE_SET"}, {218, "FLAPS_SET"}, {219, "SPOILERS_SET"},
                            {208, "NAV_LIGHTS_SET"}, {207, "BEACON_LIGHTS_SET"}, {211, "LANDING_LIGHTS_SET"},
                            {209, "TAXI_LIGHTS_SET"}, {210, "STROBES_SET"}, {213, "LOGO_LIGHTS_SET"},
                            {212, "CABIN_LIGHTS_SET"}, {214, "ALL_LIGHTS_TOGGLE"},
                            {215, "FREEZE_LATITUDE_LONGITUDE_SET"}, {216, "FREEZE_ALTITUDE_SET"},
                            {217, "FREEZE_ATTITUDE_SET"}}));

    std::vector<uint32_t> members;
    for (const json& f : packetsOf(journal, "AddClientEventToNotificationGroup")) {
        EXPECT_EQ(f["groupId"], 301);
        EXPECT_EQ(f["maskable"], 1);
        members.push_back(f["eventId"]);
    }
    EXPECT_EQ(members, (std::vector<uint32_t>{208, 207, 211, 209, 210, 213, 212, 214, 218, 219, 220, 222, 223, 215,
                                              216, 217}));
    const auto priority = packetsOf(journal, "SetNotificationGroupPriority");
    ASSERT_EQ(priority.size(), 1u);
    EXPECT_EQ(priority[0]["groupId"], 301);
    EXPECT_EQ(priority[0]["priority"], 1);
}

// The tests poll the stand-in's control channel, one connection a line: it
// answers every line of a long quick series while the client is connected.
TEST_F(SimClientWine, TheStandInAnswersEveryLineOfAQuickSeries) {
    start();
    ASSERT_TRUE(setUpDone());
    constexpr int kLines = 1000;
    int answered = 0;
    for (int line = 0; line < kLines; ++line) {
        if (standIn->control("clients") != "ok 1") break;
        ++answered;
    }
    EXPECT_EQ(answered, kLines);
}

TEST_F(SimClientWine, SimStateSwitchesTheRunningFlag) {
    start();
    ASSERT_TRUE(setUpDone());
    EXPECT_TRUE(test::gf_waitUntil([] { return simRunning.load(); }));  // told at once on subscription
    EXPECT_EQ(standIn->control("pause"), "ok");
    EXPECT_TRUE(test::gf_waitUntil([] { return !simRunning.load(); }));
    EXPECT_FALSE(mainWindow.simRunning.load());
    EXPECT_EQ(standIn->control("resume"), "ok");
    EXPECT_TRUE(test::gf_waitUntil([] { return simRunning.load(); }));
    EXPECT_TRUE(mainWindow.simLight.load());
    EXPECT_NE(mainWindow.simulatorText.get().find("Lockheed Martin Prepar3D v5 (5.3.17.28160)"), std::string::npos);
}

TEST_F(SimClientWine, AWrongSimulatorGivesTheStickyError78AndTheLinkIsClosed) {
    for (const std::string name : {"\"Some Simulator\"", "KittyHawk"}) {
        SetUp();
        start("--sim-name " + name);
        thread.join();  // the thread ends by itself
        const auto status = gf_statusLineView();
        EXPECT_TRUE(status.error) << name;
        EXPECT_EQ(status.text.substr(0, 4), "78: ") << name;
        EXPECT_FALSE(stopRequested.load());
        EXPECT_TRUE(standIn->waitForJournal([](const json& e) { return e.value("event", "") == "closed"; }));
        EXPECT_NE(log.text().find("SimConnect closed ok"), std::string::npos);
    }
}

TEST_F(SimClientWine, OncePerSecondDataTicksAndTheUserDataReachesTheWindow) {
    start();
    ASSERT_TRUE(setUpDone());
    EXPECT_EQ(standIn->control("title Mooney Bravo \xE9t\xE9"), "ok");
    gf_requestUserAcTitleAndModel();
    const UserAircraftData fix = userFix(47.4582);
    EXPECT_EQ(fix.longitude, 8.5555);
    worker([](SimHandle h) {
        return SimConnect_RequestDataOnSimObject(h, kReqUserOnGround, kDefUserOnGround, kSimUserObjectId,
                                                 kSimPeriodSecond);
    });
    ASSERT_TRUE(test::gf_waitUntil([] { return oneSecondTick.exchange(false); }, 5s));
    ASSERT_TRUE(test::gf_waitUntil([] { return oneSecondTick.exchange(false); }, 5s));  // and again a second later
    EXPECT_TRUE(userDataValid.load());
    EXPECT_TRUE(userOnGround.load());
    EXPECT_TRUE(test::gf_waitUntil([] { return !mainWindow.userTitle.get().empty(); }));
    // The ANSI text of the simulator arrives as UTF-8.
    EXPECT_EQ(mainWindow.userTitle.get(), "Mooney Bravo \xC3\xA9t\xC3\xA9");
    EXPECT_NE(log.text().find("SimConnect: User aircraft model: BE58"), std::string::npos);
}

TEST_F(SimClientWine, ATeleportOfMoreThanTenMilesOrALoadedFlightIsANewFlight) {
    start();
    ASSERT_TRUE(setUpDone());
    ASSERT_EQ(standIn->control("teleport 40 8"), "ok");  // before the first fix: no jump yet
    userFix(40.0);
    const double tenMiles = 10.0 / 60.0;  // degrees of latitude
    ASSERT_EQ(standIn->control(fmt::format("teleport {:.17g} 8", 40.0 + tenMiles)), "ok");
    userFix(40.0 + tenMiles);
    const double further = 40.0 + tenMiles + 10.01 / 60.0;
    ASSERT_EQ(standIn->control(fmt::format("teleport {:.17g} 8", further)), "ok");
    userFix(further);
    // The fix is stored before the jump is judged: the stop follows it.
    EXPECT_TRUE(test::gf_waitUntil([] { return stopRequested.load(); }));
    EXPECT_EQ(exitReason.load(), ExitReason::NewFlight);
    // Fixes are handled in order, so the move of exactly ten miles was judged
    // before this stop: only the last move was a jump.
    EXPECT_EQ(occurrences(log.text(), "Teleport"), 1u);

    // The stop undone with the link kept: resetting the whole link state here
    // would race the running SimClient thread and lose its connection.
    stopRequested.store(false);
    exitReason.store(ExitReason::NotYetSet);
    restartDelaySeconds.store(0);
    EXPECT_EQ(standIn->control("flightloaded"), "ok");
    EXPECT_TRUE(test::gf_waitUntil([] { return exitReason.load() == ExitReason::NewFlight; }));
    EXPECT_EQ(restartDelaySeconds.load(), 30);
}

TEST_F(SimClientWine, CreationIsAnsweredMatchedReleasedAndFrozen) {
    start();
    ASSERT_TRUE(setUpDone());
    userFix(47.4582);  // the user object's id
    const std::string title = "Airbus A320 Swiss";
    CreateAcRequest request;
    request.position = {47.4582, 8.5555, 1416.0, 0, 0, 90.0, 1, 0};
    request.callsign = "SWR12";
    request.containerTitle = title;
    request.key = 20012;
    gf_queueCreateAc(request);
    ASSERT_TRUE(standIn->waitForJournal([](const json& e) {
        return e.value("function", "") == "AICreateNonATCAircraft" && e["fields"]["tailNumber"] == "SWR12";
    }));
    json table = objects();
    ASSERT_EQ(table.size(), 1u);
    const uint32_t id = table[0]["objectId"];
    EXPECT_EQ(table[0]["atcId"], "SWR12");
    EXPECT_EQ(table[0]["title"], title);

    worker([](SimHandle h) { return SimConnect_RequestDataOnSimObjectType(h, kReqAiInRange, kDefAiInRange, 5000, 2); });
    std::vector<SimObjectEvent> events;
    ASSERT_TRUE(test::gf_waitUntil([&] {
        for (const auto& e : gf_takeSimObjectEvents()) events.push_back(e);
        return !events.empty();
    }));
    EXPECT_EQ(events[0].kind, SimObjectEventKind::OwnLiveAppeared);
    EXPECT_EQ(events[0].objectId, id);
    EXPECT_EQ(events[0].key, 20012u);
    ASSERT_TRUE(test::gf_waitUntil([&] { return objects()[0]["clientEvents"].size() == 3; }));
    table = objects();
    EXPECT_TRUE(table[0]["released"].get<bool>());
    EXPECT_EQ(table[0]["clientEvents"], json::parse("[[215,1],[216,1],[217,1]]"));

    // A flight plan reaches the simulator with its bytes.
    const auto folder = test::freshDir("plans");
    const auto path = folder / gf_flightPlanFileName(id);
    ASSERT_TRUE(gf_writeFlightPlan(path, 2, "LSZH", "EGLL"));
    const std::string windowsPath = gf_pathToUtf8(path);
    worker([&](SimHandle h) { return SimConnect_AISetAircraftFlightPlan(h, id, windowsPath.c_str(), kReqAiFlightPlan); });
    ASSERT_TRUE(test::gf_waitUntil([&] { return !objects()[0]["flightPlan"].get<std::string>().empty(); }));
    EXPECT_EQ(objects()[0]["flightPlan"].get<std::string>(), gf_flightPlanText(2, "LSZH", "EGLL"));

    // Removal.
    {
        std::lock_guard lock(simQueueMutex);
        removeQueue.push_back(id);
    }
    ASSERT_TRUE(test::gf_waitUntil([&] {
        for (const auto& e : gf_takeSimObjectEvents()) events.push_back(e);
        return events.back().kind == SimObjectEventKind::Removed;
    }));
    EXPECT_EQ(events.back().objectId, id);
    EXPECT_TRUE(objects().empty());
}

TEST_F(SimClientWine, ARefusedCreationGivesTheCreateFailedEvent) {
    start();
    ASSERT_TRUE(setUpDone());
    userFix(47.4582);
    EXPECT_EQ(standIn->control("refusecreate"), "ok");
    CreateAcRequest request;
    request.callsign = "SWR13";
    request.containerTitle = "Nope";
    request.key = 20013;
    gf_queueCreateAc(request);
    std::vector<SimObjectEvent> events;
    ASSERT_TRUE(test::gf_waitUntil([&] {
        for (const auto& e : gf_takeSimObjectEvents()) events.push_back(e);
        return !events.empty();
    }));
    EXPECT_EQ(events[0].kind, SimObjectEventKind::CreateFailed);
    EXPECT_EQ(events[0].key, 20013u);
    EXPECT_TRUE(objects().empty());
}

TEST_F(SimClientWine, ADroppedLinkWithOrWithoutQuitEndsTheRunAsAClosedSimulator) {
    for (const std::string how : {"drop", "quit"}) {
        SetUp();
        start();
        ASSERT_TRUE(setUpDone());
        ASSERT_TRUE(test::gf_waitUntil([] { return simRunning.load(); }));
        ASSERT_EQ(standIn->control(how), "ok");
        thread.join();  // the thread ends by itself
        EXPECT_EQ(exitReason.load(), ExitReason::SimWasClosed) << how;
        EXPECT_FALSE(simRunning.load());
        EXPECT_NE(log.text().find("Flight Simulator no longer connected, Corvane_P3D will stop ..."),
                  std::string::npos);
        EXPECT_EQ(gf_exitReasonName(exitReason.load()), "SIM WAS CLOSED");
    }
}

// An idle thread measures 2-3% of one core on a quiet machine; Wine's Sleep
// costs more while the machine is busy (parallel tests, builds). A loop that
// stopped sleeping takes the whole core, far above this.
constexpr double kIdleShareLimit = 0.25;

TEST_F(SimClientWine, TheIdleThreadUsesLittleOfOneCore) {
    start();
    ASSERT_TRUE(setUpDone());
    std::this_thread::sleep_for(500ms);
    // The SimClient thread's own CPU time (100 ns units).
    const HANDLE handle = static_cast<HANDLE>(pthread_gethandle(thread.native_handle()));
    auto cpu = [&] {
        FILETIME created, exited, kernel, user;
        GetThreadTimes(handle, &created, &exited, &kernel, &user);
        auto ticks = [](const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
        return ticks(kernel) + ticks(user);
    };
    // Three windows of two seconds; the median is robust against a busy machine.
    std::vector<double> shares;
    for (int window = 0; window < 3; ++window) {
        const uint64_t before = cpu();
        const auto wallStart = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(2s);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        shares.push_back(static_cast<double>(cpu() - before) / 1e7 / wall);
    }
    RecordProperty("idle_cpu_shares", fmt::format("{:.4f} {:.4f} {:.4f}", shares[0], shares[1], shares[2]));
    std::sort(shares.begin(), shares.end());
    EXPECT_LT(shares[1], kIdleShareLimit) << "the dispatching thread used " << shares[1] * 100 << "% of one core";
}

}  // namespace
}  // namespace vorn
