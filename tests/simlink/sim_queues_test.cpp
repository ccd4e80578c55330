// The outgoing queues and the frame handler that sends them.
#include "simlink/sim_queues.h"

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <thread>

#include <fmt/format.h>

#include "core/run_control/exit_reason.h"
#include "core/run_flags.h"
#include "simlink/queued_requests.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_state.h"
#include "support/sim_link_fixture.h"

namespace vorn {
namespace {

class Queues : public test::SimLinkTest {
protected:
    void SetUp() override {
        SimLinkTest::SetUp();
        connect();
        userObjectId.store(1);
    }
    static CreateAcRequest creation(const std::string& callsign, uint32_t key, std::string_view title) {
        CreateAcRequest r;
        r.position = {47.0, 8.0, 1500.0, 0.0, 0.0, 90.0, 0, 140};
        r.callsign = callsign;
        r.containerTitle = title;
        r.key = key;
        return r;
    }
};

TEST_F(Queues, LightsAreQueuedInTheirFixedOrder) {
    const uint32_t values[7] = {1, 1, 0, 0, 1, 1, 0};
    gf_queueLights(500, values);
    gf_queueCabinLights(500, 1);
    std::lock_guard lock(simQueueMutex);
    const std::vector<std::pair<uint32_t, uint32_t>> expected{{208, 1}, {207, 1}, {211, 0}, {209, 0},
                                                              {210, 1}, {213, 1}, {212, 0}, {212, 1}};
    ASSERT_EQ(clientEventQueue.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(clientEventQueue[i].objectId, 500u);
        EXPECT_EQ(std::make_pair(clientEventQueue[i].eventId, clientEventQueue[i].value), expected[i]) << i;
    }
}

TEST_F(Queues, FrameSendsPositionsEventsCreationsAndRemovalsThenEmptiesTheQueues) {
    const std::string title = "Airbus A320 Swiss";
    {
        std::lock_guard lock(simQueueMutex);
        positionSendBuffer->push_back({47.1, 8.1, -0.05, 0.1, 1.5, 3000.0, 10.0, 180.0, 500});
        positionSendBuffer->push_back({47.1, 8.1, 0, 0, 0, 0, 0, 0, 1});  // the user's own id: never sent
        clientEventQueue.push_back({500, kClientGearSet, 1});
        clientEventQueue.push_back({500, kClientFlapsSet, 2});
        removeQueue.push_back(600);
        removeQueue.push_back(1);  // the user aircraft: logged, not removed
    }
    gf_queueCreateAc(creation("SWR12", 20012, title));
    lf_onFrame();

    const auto positions = sim.packets(SimFunction::SetDataOnSimObject);
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_EQ(positions[0].bytes.size(), 100u);
    EXPECT_EQ(positions[0].u32(16), kDefAiPosition);
    EXPECT_EQ(positions[0].u32(20), 500u);
    EXPECT_EQ(positions[0].u32(32), kAiPositionBlockSize);
    EXPECT_EQ(positions[0].f64(36), 47.1);
    EXPECT_EQ(positions[0].f64(36 + 56), 180.0);

    // FLAPS_SET is wrapped in releases of the AI control.
    std::vector<uint32_t> order;
    for (const auto& p : sim.packets()) order.push_back(p.function);
    const std::vector<uint32_t> expected{0x10, 0x05, 0x2B, 0x05, 0x2B, 0x29, 0x2C};
    EXPECT_EQ(order, expected);
    const auto events = sim.packets(SimFunction::TransmitClientEvent);
    EXPECT_EQ(events[1].u32(20), kClientFlapsSet);
    EXPECT_EQ(events[1].u32(24), 2u);
    EXPECT_EQ(events[1].u32(28), kNotificationGroup);

    const auto creates = sim.packets(SimFunction::AICreateNonATCAircraft);
    ASSERT_EQ(creates.size(), 1u);
    EXPECT_EQ(creates[0].text(16, 256), title);
    EXPECT_EQ(creates[0].text(272, 12), "SWR12");
    EXPECT_EQ(creates[0].u32(340), kReqAiCreate);
    ASSERT_EQ(pendingCreates.size(), 1u);
    EXPECT_EQ(pendingCreates[0].sendId, creates[0].sendId);
    EXPECT_EQ(pendingCreates[0].key, 20012u);

    const auto removals = sim.packets(SimFunction::AIRemoveObject);
    ASSERT_EQ(removals.size(), 1u);
    EXPECT_EQ(removals[0].u32(16), 600u);
    EXPECT_NE(logText().find("===> SimConnect call to remove ac with objectid 1"), std::string::npos);

    std::lock_guard lock(simQueueMutex);
    EXPECT_TRUE(positionSendBuffer->empty());
    EXPECT_TRUE(clientEventQueue.empty());
    EXPECT_TRUE(createQueue.empty());
    EXPECT_TRUE(removeQueue.empty());
}

TEST_F(Queues, ABusyQueueMutexSkipsTheFrame) {
    gf_queueCabinLights(500, 1);
    {
        std::lock_guard lock(simQueueMutex);
        std::thread([] { lf_onFrame(); }).join();
    }
    EXPECT_TRUE(sim.packets().empty());
    lf_onFrame();
    EXPECT_EQ(sim.packets(SimFunction::TransmitClientEvent).size(), 1u);
}

TEST_F(Queues, ASimulatorThatIsBehindGetsNoPositionsButEverythingElse) {
    const auto queueFrame = [] {
        std::lock_guard lock(simQueueMutex);
        positionSendBuffer->push_back({47.1, 8.1, 0, 0, 1.5, 3000.0, 0, 180.0, 500});
        clientEventQueue.push_back({500, kClientGearSet, 1});
        removeQueue.push_back(600);
    };
    sim.setQueuedBytes(kPositionBacklogLimitBytes + 1);
    queueFrame();
    gf_queueCreateAc(creation("SWR12", 20012, "Airbus A320 Swiss"));
    lf_onFrame();
    EXPECT_TRUE(sim.packets(SimFunction::SetDataOnSimObject).empty());
    EXPECT_EQ(sim.packets(SimFunction::TransmitClientEvent).size(), 1u);
    EXPECT_EQ(sim.packets(SimFunction::AICreateNonATCAircraft).size(), 1u);
    EXPECT_EQ(sim.packets(SimFunction::AIRemoveObject).size(), 1u);
    {
        std::lock_guard lock(simQueueMutex);
        EXPECT_TRUE(positionSendBuffer->empty());  // superseded by the next frame's
    }

    // Caught up: the positions go again.
    sim.setQueuedBytes(kPositionBacklogLimitBytes);
    queueFrame();
    lf_onFrame();
    EXPECT_EQ(sim.packets(SimFunction::SetDataOnSimObject).size(), 1u);
}

TEST_F(Queues, AFailedCreationFlagsTheErrorAndLaterFramesDropEverything) {
    const std::string tooLong(256, 'L');  // a title that does not fit its array
    gf_queueCreateAc(creation("SWR13", 20013, tooLong));
    lf_onFrame();
    EXPECT_TRUE(simRequestFailed.load());
    EXPECT_EQ(exitReason.load(), ExitReason::SimConnectError);
    EXPECT_EQ(restartDelaySeconds.load(), 9);
    EXPECT_TRUE(pendingCreates.empty());
    EXPECT_NE(logText().find("! Simcon call to create ac in sim failed, hexid:20013"), std::string::npos);

    gf_queueCreateAc(creation("SWR14", 20014, "ok"));
    gf_queueCabinLights(500, 1);
    {
        std::lock_guard lock(simQueueMutex);
        positionSendBuffer->push_back({47.1, 8.1, 0, 0, 0, 0, 0, 0, 500});
        removeQueue.push_back(600);
    }
    sim.clearPackets();
    lf_onFrame();
    EXPECT_TRUE(sim.packets().empty());
    std::lock_guard lock(simQueueMutex);
    EXPECT_TRUE(positionSendBuffer->empty());
    EXPECT_TRUE(clientEventQueue.empty());
    EXPECT_TRUE(createQueue.empty());
    EXPECT_TRUE(removeQueue.empty());
}

TEST_F(Queues, UserRequestsAreSentAndFailuresRequestARestart) {
    gf_requestUserAcTitleAndModel();
    gf_requestUserAcPosition();
    lf_sendQueuedRequests();
    const auto requests = sim.packets(SimFunction::RequestDataOnSimObject);
    ASSERT_EQ(requests.size(), 3u);
    const std::vector<std::pair<uint32_t, uint32_t>> expected{
        {kReqUserTitle, kDefUserTitle}, {kReqUserModel, kDefUserModel}, {kReqUserPosition, kDefUserAircraft}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(std::make_pair(requests[i].u32(16), requests[i].u32(20)), expected[i]);
        EXPECT_EQ(requests[i].u32(24), kSimUserObjectId);
        EXPECT_EQ(requests[i].u32(28), kSimPeriodOnce);
    }
    EXPECT_FALSE(simRequestFailed.load());

    sim.drop();
    gf_requestUserAcPosition();
    lf_sendQueuedRequests();
    EXPECT_TRUE(simRequestFailed.load());
    EXPECT_EQ(exitReason.load(), ExitReason::SimConnectError);
    EXPECT_NE(logText().find("===> SimConnect request user ac position fails"), std::string::npos);
}

TEST_F(Queues, QueuedRequestsAreSentInTheirOrderByTheSimClientThread) {
    gf_queueSimRequest({.kind = SimRequestKind::AcInRange, .radiusMeters = 92600});
    gf_queueSimRequest({.kind = SimRequestKind::StaticCg, .objectId = 500});
    gf_queueSimRequest({.kind = SimRequestKind::AllLightsToggle, .objectId = 500});
    gf_queueSimRequest({.kind = SimRequestKind::FlightPlan, .objectId = 500, .path = "C:\\plans\\500"});
    gf_queueSimRequest(
        {.kind = SimRequestKind::SpoilersThrottles, .objectId = 500, .spoilerPercent = 100, .throttlePercent = 25});
    (void)gf_requestUserAcPosition();
    EXPECT_TRUE(sim.packets().empty());  // the worker writes nothing itself

    // After a dispatch the aircraft in range and the user position; the
    // requests about the object with the next frame.
    lf_sendQueuedRequests();
    lf_onFrame();
    std::vector<uint32_t> order;
    for (const auto& p : sim.packets()) order.push_back(p.function);
    const std::vector<uint32_t> expected{0x0F, 0x0E, 0x0E, 0x05, 0x2D, 0x10};
    EXPECT_EQ(order, expected);
    const auto byType = sim.packets(SimFunction::RequestDataOnSimObjectType);
    ASSERT_EQ(byType.size(), 1u);
    EXPECT_EQ(std::make_pair(byType[0].u32(16), byType[0].u32(20)), std::make_pair(kReqAiInRange, kDefAiInRange));
    EXPECT_EQ(byType[0].u32(24), 92600u);
    const auto data = sim.packets(SimFunction::RequestDataOnSimObject);
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(std::make_pair(data[0].u32(16), data[0].u32(24)), std::make_pair(kReqUserPosition, kSimUserObjectId));
    EXPECT_EQ(std::make_pair(data[1].u32(16), data[1].u32(24)), std::make_pair(kReqAiStatic, 500u));
    const auto levers = sim.packets(SimFunction::SetDataOnSimObject);
    ASSERT_EQ(levers.size(), 1u);
    EXPECT_EQ(levers[0].u32(16), kDefSpoilersThrottles);
    EXPECT_EQ(levers[0].f64(36), 100.0);
    EXPECT_EQ(levers[0].f64(44), 25.0);

    // Sent once: the queues are empty afterwards.
    sim.clearPackets();
    lf_sendQueuedRequests();
    lf_onFrame();
    EXPECT_TRUE(sim.packets().empty());
}

// What the worker asks of its objects within one wake reaches them in the
// order asked, however the SimClient thread's sends after a dispatch and its
// frames fall: the flare's idle throttle before the touchdown's reverse
// levers (and those before a touch and go's full throttle), and every request
// before the object's removal.
TEST_F(Queues, RequestsAboutAnObjectReachItInTheOrderTheyWereMade) {
    struct Case {
        const char* simClient;
        bool frameFirst;
    };
    for (const Case& c : {Case{"sends after a dispatch, then a frame", false},
                          Case{"a frame, then the sends after its dispatch", true}}) {
        SCOPED_TRACE(c.simClient);
        sim.clearPackets();
        gf_queueClientEvent({500, kClientThrottleSet, 0});
        gf_queueSimRequest({.kind = SimRequestKind::SpoilersThrottles,
                            .objectId = 500,
                            .spoilerPercent = 100,
                            .throttlePercent = -100});
        gf_queueSimRequest({.kind = SimRequestKind::StaticCg, .objectId = 600});
        gf_queueClientEvent({500, kClientThrottleSet, 16383});
        gf_queueSimRequest({.kind = SimRequestKind::FlightPlan, .objectId = 600, .path = "600.pln"});
        gf_queueSimRequest({.kind = SimRequestKind::AcInRange, .radiusMeters = 92600});
        {
            std::lock_guard lock(simQueueMutex);
            removeQueue.push_back(600);
        }
        if (c.frameFirst) lf_onFrame();
        lf_sendQueuedRequests();
        lf_onFrame();
        lf_sendQueuedRequests();

        // (function, object, what) of each packet, per object, in the order sent.
        std::map<uint32_t, std::vector<std::string>> byObject;
        for (const auto& p : sim.packets()) {
            switch (static_cast<SimFunction>(p.function)) {
                case SimFunction::TransmitClientEvent:
                    byObject[p.u32(16)].push_back(fmt::format("event {} {}", p.u32(20), p.u32(24)));
                    break;
                case SimFunction::SetDataOnSimObject:
                    byObject[p.u32(20)].push_back(fmt::format("levers {} {}", p.f64(36), p.f64(44)));
                    break;
                case SimFunction::RequestDataOnSimObject:
                    byObject[p.u32(24)].push_back(fmt::format("request {}", p.u32(16)));
                    break;
                case SimFunction::AISetAircraftFlightPlan: byObject[p.u32(16)].push_back("flight plan"); break;
                case SimFunction::AIRemoveObject: byObject[p.u32(16)].push_back("removal"); break;
                case SimFunction::RequestDataOnSimObjectType: byObject[0].push_back("in range"); break;
                default: byObject[0].push_back(fmt::format("function {}", p.function)); break;
            }
        }
        const std::map<uint32_t, std::vector<std::string>> expected{
            {0, {"in range"}},
            {500, {"event 223 0", "levers 100 -100", "event 223 16383"}},
            {600, {fmt::format("request {}", kReqAiStatic), "flight plan", "removal"}},
        };
        EXPECT_EQ(byObject, expected);
    }
}

TEST_F(Queues, AFailedQueuedRequestIsReportedAndTheRestAreDropped) {
    sim.drop();
    gf_queueSimRequest({.kind = SimRequestKind::FlightPlan, .objectId = 500, .path = "plan"});
    gf_queueSimRequest({.kind = SimRequestKind::StaticCg, .objectId = 500});
    gf_queueSimRequest({.kind = SimRequestKind::AllLightsToggle, .objectId = 500});
    lf_onFrame();
    // A flight plan the simulator did not get is logged; the aircraft goes on without it.
    EXPECT_NE(logText().find("the flight plan 'plan' was not given to object 500"), std::string::npos);
    EXPECT_NE(logText().find("===> SimConnect request StaticCG fails"), std::string::npos);
    EXPECT_EQ(logText().find("gf_allLightsToggle fails"), std::string::npos);
    EXPECT_TRUE(simRequestFailed.load());
    EXPECT_EQ(exitReason.load(), ExitReason::SimConnectError);

    // A new run clears the flag; on the dead link the aircraft in range fail
    // after the dispatch, and the frame then drops the rest.
    gf_reserveSimQueues();
    gf_queueSimRequest({.kind = SimRequestKind::AcInRange, .radiusMeters = 92600});
    gf_queueSimRequest({.kind = SimRequestKind::StaticCg, .objectId = 501});
    lf_sendQueuedRequests();
    EXPECT_NE(logText().find("===> SimConnect request ac within range fails"), std::string::npos);
    EXPECT_TRUE(simRequestFailed.load());
    lf_onFrame();
    EXPECT_EQ(logText().find("StaticCG fails", logText().find("within range fails")), std::string::npos);
    std::lock_guard lock(simQueueMutex);
    EXPECT_TRUE(simRequestQueue.empty());
    EXPECT_TRUE(objectRequestQueue.empty());
}

// The SimClient thread holds the queue's mutex only to take the queues: a
// simulator that does not take its link's writes holds up that thread, never
// the worker's queueing.
TEST_F(Queues, AWriteTheSimulatorDoesNotTakeNeverHoldsUpTheWorker) {
    {
        std::lock_guard lock(simQueueMutex);
        positionSendBuffer->push_back({47.1, 8.1, 0, 0, 1.5, 3000.0, 0, 180.0, 500});
    }
    sim.holdWrites(true);
    std::thread simClient([] { lf_onFrame(); });
    ASSERT_TRUE(test::gf_waitUntil([&] { return sim.heldWrites() == 1; }));

    auto worker = std::async(std::launch::async, [] {
        gf_queueCabinLights(500, 1);
        gf_queueCreateAc(creation("SWR15", 20015, "Airbus A320 Swiss"));
        {
            std::lock_guard lock(simQueueMutex);
            removeQueue.push_back(600);
        }
        gf_queueSimRequest({.kind = SimRequestKind::AcInRange, .radiusMeters = 92600});
        gf_queueSimRequest({.kind = SimRequestKind::SpoilersThrottles, .objectId = 500});
        (void)gf_requestUserAcPosition();
    });
    const bool workerDone = worker.wait_for(std::chrono::seconds(15)) == std::future_status::ready;
    sim.holdWrites(false);
    simClient.join();
    worker.wait();
    EXPECT_TRUE(workerDone);

    // What the worker queued meanwhile goes out with the next frame and dispatch.
    lf_onFrame();
    lf_sendQueuedRequests();
    EXPECT_EQ(sim.packets(SimFunction::SetDataOnSimObject).size(), 2u);  // a position, the levers
    EXPECT_EQ(sim.packets(SimFunction::TransmitClientEvent).size(), 1u);
    EXPECT_EQ(sim.packets(SimFunction::AICreateNonATCAircraft).size(), 1u);
    EXPECT_EQ(sim.packets(SimFunction::AIRemoveObject).size(), 1u);
    EXPECT_EQ(sim.packets(SimFunction::RequestDataOnSimObjectType).size(), 1u);
    EXPECT_EQ(sim.packets(SimFunction::RequestDataOnSimObject).size(), 1u);
}

TEST_F(Queues, PendingCreationsThatAreNeverAnsweredTimeOut) {
    const auto now = std::chrono::steady_clock::now();
    pendingCreates.push_back({5, 20005, "OLD1", now - kPendingCreateTimeout - std::chrono::seconds(1)});
    pendingCreates.push_back({6, 20006, "NEW1", now});
    lf_expirePendingCreates(now);
    ASSERT_EQ(pendingCreates.size(), 1u);
    EXPECT_EQ(pendingCreates[0].callsign, "NEW1");
    EXPECT_NE(logText().find("'OLD1' (send id 5) never answered"), std::string::npos);
}

TEST_F(Queues, EventListIsDrainedBySwappingWhileTheSimClientAppends) {
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (uint32_t i = 0; i < 2000; ++i) gf_pushSimObjectEvent({i, 0, 0, SimObjectEventKind::Removed, 0, 0});
        done = true;
    });
    uint32_t next = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (next < 2000 && std::chrono::steady_clock::now() < deadline) {
        for (const auto& e : gf_takeSimObjectEvents()) EXPECT_EQ(e.objectId, next++);
        std::this_thread::yield();
    }
    producer.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(next, 2000u);
}

}  // namespace
}  // namespace vorn
