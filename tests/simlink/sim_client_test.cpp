// The SimClient thread against a fake simulator in the test process.
#include "simlink/sim_client.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/panel/panel_state.h"
#include "core/panel/status_line.h"
#include "core/run_control/exit_reason.h"
#include "core/run_flags.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_queues.h"
#include "simlink/sim_state.h"
#include "support/sim_link_fixture.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;

class SimClient : public test::SimLinkTest {
protected:
    void start() {
        sim.clearPackets();
        gf_initSimClient(5);
        thread_ = std::jthread(gf_simClientThread);
    }
    void stop() {
        if (!thread_.joinable()) return;
        thread_.request_stop();
        thread_.join();
    }
    bool connectedAndSetUp() {
        return test::gf_waitUntil([&] {
            return !sim.packets(SimFunction::SetNotificationGroupPriority).empty();
        });
    }
    void TearDown() override {
        stop();
        SimLinkTest::TearDown();
    }
    std::jthread thread_;
};

TEST_F(SimClient, RetriesTheOpenEvery100msWhileNoSimulatorAnswers) {
    sim.setAvailable(false);
    start();
    std::this_thread::sleep_for(550ms);
    const int attempts = sim.openAttempts();
    // Each open tries the pipe, then the default pipe again (no other ports).
    EXPECT_GE(attempts, 2 * 3);
    EXPECT_LE(attempts, 2 * 7);
    EXPECT_EQ(gf_statusLineView().text, "Waiting for Prepar3Dv5 ...");
    stop();
    EXPECT_EQ(logText().find("SimConnect closed ok"), std::string::npos);  // never opened: no close
}

TEST_F(SimClient, SetUpRegistersTheEventsDefinitionsAndGroupInOrder) {
    start();
    ASSERT_TRUE(connectedAndSetUp());
    std::vector<std::pair<uint32_t, std::string>> subscriptions;
    for (const auto& p : sim.packets(SimFunction::SubscribeToSystemEvent))
        subscriptions.emplace_back(p.u32(16), p.text(20, 256));
    const std::vector<std::pair<uint32_t, std::string>> expectedSubscriptions{
        {201, "Sim"}, {202, "ObjectAdded"}, {203, "ObjectRemoved"},
        {205, "PositionChanged"}, {206, "FlightLoaded"}, {204, "Frame"}};
    EXPECT_EQ(subscriptions, expectedSubscriptions);

    std::vector<uint32_t> definitionOrder;
    size_t datums = 0;
    for (const auto& p : sim.packets(SimFunction::AddToDataDefinition)) {
        ++datums;
        if (definitionOrder.empty() || definitionOrder.back() != p.u32(16)) definitionOrder.push_back(p.u32(16));
        EXPECT_EQ(p.u32(540), 0xFFFFFFFFu);  // datum id -1
        EXPECT_EQ(p.u32(536), 0u);           // epsilon 0.0
    }
    EXPECT_EQ(definitionOrder, (std::vector<uint32_t>{407, 408, 409, 402, 403, 405, 406, 404, 401}));
    EXPECT_EQ(datums, 33u);

    std::vector<uint32_t> mapped;
    for (const auto& p : sim.packets(SimFunction::MapClientEventToSimEvent)) mapped.push_back(p.u32(16));
    EXPECT_EQ(mapped, (std::vector<uint32_t>{220, 221, 222, 223, 218, 219, 208, 207, 211, 209, 210, 213, 212, 214,
                                             215, 216, 217}));
    std::vector<uint32_t> members;
    for (const auto& p : sim.packets(SimFunction::AddClientEventToNotificationGroup)) {
        EXPECT_EQ(p.u32(16), kNotificationGroup);
        EXPECT_EQ(p.u32(24), 1u);
        members.push_back(p.u32(20));
    }
    EXPECT_EQ(members, (std::vector<uint32_t>{208, 207, 211, 209, 210, 213, 212, 214, 218, 219, 220, 222, 223, 215,
                                              216, 217}));
    const auto priority = sim.packets(SimFunction::SetNotificationGroupPriority);
    EXPECT_EQ(priority[0].u32(16), kNotificationGroup);
    EXPECT_EQ(priority[0].u32(20), 1u);
}

TEST_F(SimClient, StopRequestedAloneKeepsDispatchingTheStopTokenEndsIt) {
    start();
    ASSERT_TRUE(connectedAndSetUp());
    stopRequested.store(true);
    sim.send(test::gf_msgEvent(kEventSim, 1));
    EXPECT_TRUE(test::gf_waitUntil([] { return simRunning.load(); }));
    stop();
    EXPECT_NE(logText().find("SimConnect closed ok"), std::string::npos);
    EXPECT_EQ(simConnectHandle.load(), nullptr);
    EXPECT_FALSE(simConnected.load());
}

TEST_F(SimClient, ALostLinkOrQuitEndsTheRunAsAClosedSimulator) {
    for (const bool quit : {false, true}) {
        SetUp();
        start();
        ASSERT_TRUE(connectedAndSetUp());
        sim.send(test::gf_msgEvent(kEventSim, 1));
        ASSERT_TRUE(test::gf_waitUntil([] { return simRunning.load(); }));
        if (quit) {
            sim.send(test::gf_msgQuit());
        } else {
            sim.drop();
        }
        ASSERT_TRUE(test::gf_waitUntil([&] { return !thread_.joinable() || stopRequested.load(); }));
        thread_.join();  // the thread ends by itself
        EXPECT_EQ(exitReason.load(), ExitReason::SimWasClosed) << quit;
        EXPECT_EQ(restartDelaySeconds.load(), 0);
        EXPECT_FALSE(simRunning.load());
        EXPECT_NE(logText().find("Flight Simulator no longer connected, Corvane_P3D will stop ..."),
                  std::string::npos);
        EXPECT_EQ(simConnectHandle.load(), nullptr);
    }
}

TEST_F(SimClient, AWrongSimulatorIsAStickyErrorAndTheLinkIsClosed) {
    start();
    ASSERT_TRUE(connectedAndSetUp());
    simRunning.store(true);
    sim.send(test::gf_msgOpen("KittyHawk", 1, 0, 0, 0));
    thread_.join();
    const auto status = gf_statusLineView();
    EXPECT_TRUE(status.error);
    EXPECT_EQ(status.text.substr(0, 4), "78: ");
    EXPECT_TRUE(simRunning.load());  // untouched
    EXPECT_FALSE(stopRequested.load());
    EXPECT_NE(logText().find("SimConnect closed ok"), std::string::npos);
}

TEST_F(SimClient, FramesSendTheQueuesAndOncePerSecondDataTicks) {
    start();
    ASSERT_TRUE(connectedAndSetUp());
    sim.send(test::gf_msgData(false, kReqUserPosition, 1, kDefUserAircraft, test::gf_userBlock(47.4, 8.5)));
    sim.send(test::gf_msgData(false, kReqUserTitle, 1, kDefUserTitle, test::Block().text("Beech Baron", 16).bytes()));
    sim.send(test::gf_msgData(false, kReqUserOnGround, 1, kDefUserOnGround, test::Block().i64(1).bytes()));
    ASSERT_TRUE(test::gf_waitUntil([] { return oneSecondTick.load(); }));
    EXPECT_TRUE(test::gf_waitUntil([] { return mainWindow.userTitle.get() == "Beech Baron"; }));
    EXPECT_TRUE(userOnGround.load());
    EXPECT_EQ(gf_requestUserAcPosition().latitude, 47.4);

    gf_queueCabinLights(500, 1);
    for (int i = 0; i < 30; ++i) sim.send(test::gf_msgFrame(42.0f));
    EXPECT_TRUE(test::gf_waitUntil([&] { return !sim.packets(SimFunction::TransmitClientEvent).empty(); }));
    EXPECT_TRUE(test::gf_waitUntil([] { return simFrameRate.load() == 42.0f; }));
}

TEST_F(SimClient, TheThreadSlotStartsStopsAndJoinsAndARestartResetsTheSimulatorSide) {
    gf_startSimClient();
    ASSERT_TRUE(connectedAndSetUp());
    sim.send(test::gf_msgData(false, kReqUserPosition, 9, kDefUserAircraft, test::gf_userBlock(47.4, 8.5)));
    ASSERT_TRUE(test::gf_waitUntil([] { return gf_requestUserAcPosition().latitude == 47.4; }));
    gf_queueCabinLights(500, 1);
    gf_requestSimClientStop();
    gf_joinSimClient();
    EXPECT_EQ(simConnectHandle.load(), nullptr);

    gf_resetSimLinkForRestart();
    EXPECT_EQ(userObjectId.load(), 2u);
    EXPECT_FALSE(simRunning.load());
    EXPECT_FALSE(simRequestFailed.load());
    std::lock_guard lock(simQueueMutex);
    EXPECT_EQ(latestUserData.latitude, 0.0);
    EXPECT_TRUE(clientEventQueue.empty());
    EXPECT_EQ(positionFillBuffer->size() + positionSendBuffer->size(), 0u);
}

}  // namespace
}  // namespace vorn
