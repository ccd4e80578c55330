// The handlers of the simulator's messages, fed through the dispatch callback.
#include "simlink/sim_dispatch.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/panel/panel_state.h"
#include "core/panel/status_line.h"
#include "core/run_control/exit_reason.h"
#include "core/run_flags.h"
#include "core/traffic_time.h"
#include "core/user_error.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_queues.h"
#include "simlink/sim_state.h"
#include "support/sim_link_fixture.h"

namespace vorn {
namespace {

using test::gf_inRangeBlock;
using test::gf_msgAddRemove;
using test::gf_msgData;
using test::gf_msgEvent;
using test::gf_msgException;
using test::gf_msgOpen;
using test::gf_msgRaw;
using test::gf_userBlock;

// One nautical mile is one minute of arc on the meridian.
constexpr double kDegreesPerNm = 1.0 / 60.0;

class Dispatch : public test::SimLinkTest {
protected:
    void userFix(double lat, double lon, uint32_t objectId = 1, double groundSpeed = 0.0) {
        dispatch(gf_msgData(false, kReqUserPosition, objectId, kDefUserAircraft,
                            gf_userBlock(lat, lon, 100.0, groundSpeed)));
    }
    void inRange(uint32_t objectId, double altAboveGround, const std::string& atcId, int64_t onGround = 1) {
        dispatch(gf_msgData(true, kReqAiInRange, objectId, kDefAiInRange,
                            gf_inRangeBlock(altAboveGround, 50.0, onGround, atcId)));
    }
    void pending(uint32_t sendId, uint32_t key, const std::string& callsign) {
        pendingCreates.push_back({sendId, key, callsign, std::chrono::steady_clock::now()});
    }
};

TEST_F(Dispatch, SimEventSwitchesTheRunningFlagAndThePanelLight) {
    dispatch(gf_msgEvent(kEventSim, 1));
    EXPECT_TRUE(simRunning.load());
    EXPECT_TRUE(mainWindow.simRunning.load());
    dispatch(gf_msgEvent(kEventSim, 0));
    EXPECT_FALSE(simRunning.load());
    EXPECT_FALSE(mainWindow.simRunning.load());
}

TEST_F(Dispatch, QuitClearsTheRunningFlagAndIsNoted) {
    simRunning.store(true);
    dispatch(test::gf_msgQuit());
    EXPECT_FALSE(simRunning.load());
    EXPECT_TRUE(simQuitReceived);
}

TEST_F(Dispatch, TeleportBeyondTenMilesIsANewFlight) {
    struct Case {
        double jumpNm;
        bool newFlight;
    };
    for (const Case c : {Case{10.0, false}, Case{10.01, true}}) {
        SetUp();
        userFix(0.0, 0.0);  // never known: no teleport from there
        userFix(40.0, 8.0);
        EXPECT_FALSE(stopRequested.load());
        userFix(40.0 + c.jumpNm * kDegreesPerNm, 8.0);
        EXPECT_EQ(stopRequested.load(), c.newFlight) << c.jumpNm;
        if (c.newFlight) {
            EXPECT_EQ(exitReason.load(), ExitReason::NewFlight);
            EXPECT_EQ(restartDelaySeconds.load(), 30);
            EXPECT_NE(logText().find("Teleport\r\n"), std::string::npos);
        }
    }
}

TEST_F(Dispatch, UserFixKeepsTheDataAndTheUserObjectIdAndZeroesNegativeAltitude) {
    dispatch(gf_msgData(false, kReqUserPosition, 7, kDefUserAircraft, gf_userBlock(47.5, 8.5, -20.0, 3.0)));
    const UserAircraftData copy = gf_requestUserAcPosition();
    EXPECT_EQ(copy.latitude, 47.5);
    EXPECT_EQ(copy.longitude, 8.5);
    EXPECT_EQ(copy.altitude, 0.0);
    EXPECT_EQ(copy.groundSpeed, 3.0);
    EXPECT_EQ(copy.zuluYear, 2026);
    EXPECT_EQ(userObjectId.load(), 7u);
}

TEST_F(Dispatch, ZuluTimeOfAProfessionalEdition) {
    dispatch(gf_msgData(false, kReqUserPosition, 1, kDefUserAircraft, gf_userBlock(47.5, 8.5)));
    EXPECT_EQ(simZuluTime.load(), 0);
    professionalEdition.store(true);
    dispatch(gf_msgData(false, kReqUserPosition, 1, kDefUserAircraft, gf_userBlock(47.5, 8.5)));
    // Day 32 of 2026 at 12:00:00 is 2026-02-01T12:00:00Z.
    EXPECT_EQ(simZuluTime.load(), 1769947200);
}

TEST_F(Dispatch, NewFlightCausesAndTheFirstCauseRule) {
    for (const auto& message : {gf_msgEvent(kEventFlightLoaded, 0), gf_msgEvent(kEventPositionChanged, 0),
                                test::gf_msgFilename(0)}) {
        SetUp();
        dispatch(message);
        EXPECT_EQ(exitReason.load(), ExitReason::NewFlight);
        EXPECT_EQ(restartDelaySeconds.load(), 30);
    }
    SetUp();
    gf_requestStop(ExitReason::ReaderError, 15);
    dispatch(gf_msgEvent(kEventFlightLoaded, 0));
    EXPECT_EQ(exitReason.load(), ExitReason::ReaderError);
    EXPECT_EQ(restartDelaySeconds.load(), 15);
}

TEST_F(Dispatch, OncePerSecondReplyDrivesTheTickAndTheOnGroundFlag) {
    const auto onGround = test::Block().i64(1).bytes();
    dispatch(gf_msgData(false, kReqUserOnGround, 1, kDefUserOnGround, onGround));
    EXPECT_TRUE(oneSecondTick.load());
    EXPECT_FALSE(userDataValid.load());  // no position yet
    oneSecondTick.store(false);
    userFix(47.5, 8.5);
    dispatch(gf_msgData(false, kReqUserOnGround, 1, kDefUserOnGround, onGround));
    EXPECT_TRUE(oneSecondTick.load());
    EXPECT_TRUE(userDataValid.load());
    EXPECT_TRUE(userOnGround.load());
}

TEST_F(Dispatch, TitleIsCutToFortyEightCharactersWithoutSplittingOne) {
    const std::string sixty(60, 'T');
    dispatch(gf_msgData(false, kReqUserTitle, 1, kDefUserTitle, test::Block().text(sixty, 61).bytes()));
    EXPECT_EQ(mainWindow.userTitle.get(), std::string(48, 'T'));
    EXPECT_NE(logText().find("SimConnect: User aircraft title: " + std::string(48, 'T')), std::string::npos);

    // The ANSI letter e-acute (0xE9) becomes two UTF-8 bytes; the 48th character stays whole.
    std::string ansi(47, 'A');
    ansi += "\xE9\xE9\xE9";
    dispatch(gf_msgData(false, kReqUserTitle, 1, kDefUserTitle, test::Block().text(ansi, 64).bytes()));
    EXPECT_EQ(mainWindow.userTitle.get(), std::string(47, 'A') + "\xC3\xA9");

    dispatch(gf_msgData(false, kReqUserTitle, 1, kDefUserTitle, test::Block().text("", 8).bytes()));
    EXPECT_NE(logText().find("! Title of your aircraft is empty?"), std::string::npos);
}

TEST_F(Dispatch, ModelWithoutAKnownSpanWarnsAndAnEmptyModelIsAUserError) {
    userHalfWingspan.store(0.02);
    dispatch(gf_msgData(false, kReqUserModel, 1, kDefUserModel, test::Block().text("B738", 32).bytes()));
    EXPECT_FALSE(mainWindow.userModelKnown.load());
    // No span for the model and none to take instead: unknown, so the ground
    // collision test is left out (see the main loop's tests).
    EXPECT_TRUE(std::isnan(userHalfWingspan.load()));
    EXPECT_NE(logText().find("SimConnect: User aircraft model: B738, category: Light"), std::string::npos);
    try {
        dispatch(gf_msgData(false, kReqUserModel, 1, kDefUserModel, test::Block().text("", 32).bytes()));
        FAIL() << "no exception";
    } catch (const UserErrorException& e) {
        EXPECT_EQ(std::string(e.what()).substr(0, 4), "71: ");
    }
}

TEST_F(Dispatch, OpenAcceptsTheVersionOfTheRunAndRefusesOthersWithError78) {
    struct Case {
        std::string name;
        uint32_t runVersion;
        bool accepted;
    };
    for (const Case& c : {Case{"Lockheed Martin Prepar3D v5", 5, true}, Case{"Lockheed Martin Prepar3D v6", 6, true},
                          Case{"Lockheed Martin Prepar3D v6", 5, false}, Case{"Some Simulator", 5, false},
                          Case{"KittyHawk", 5, false}, Case{"Sun-Rise", 5, false}}) {
        SetUp();
        simMajorVersion = c.runVersion;
        bool refused = false;
        try {
            dispatch(gf_msgOpen(c.name, 5, 3, 17, 28160));
        } catch (const UserErrorException& e) {
            refused = true;
            EXPECT_EQ(std::string(e.what()).substr(0, 4), "78: ") << c.name;
        }
        EXPECT_EQ(refused, !c.accepted) << c.name;
        EXPECT_TRUE(simConnected.load()) << c.name;
        if (c.accepted) {
            EXPECT_EQ(mainWindow.simulatorText.get(), c.name + " (5.3.17.28160)");
            EXPECT_NE(logText().find(c.name + " (5.3.17.28160) connected"), std::string::npos);
        }
    }
}

TEST_F(Dispatch, OpenWithAnEmptyNameIsOnlyLogged) {
    dispatch(gf_msgOpen("", 5, 3, 0, 0));
    EXPECT_FALSE(simConnected.load());
    EXPECT_NE(logText().find("! Simulator name empty?"), std::string::npos);
}

TEST_F(Dispatch, CreatedObjectIsMatchedReleasedFrozenAndReported) {
    connect();
    userFix(47.5, 8.5, 1);
    pending(11, 20001, "SWR12");
    pending(12, 20002, "SWR12");  // the same callsign: the first is matched
    pending(13, 42, "STAT1*");
    dispatch(gf_msgAddRemove(kEventObjectAdded, 500, kSimObjectTypeAircraft));
    dispatch(gf_msgAddRemove(kEventObjectAdded, 501, kSimObjectTypeAircraft));
    dispatch(gf_msgAddRemove(kEventObjectAdded, 1, kSimObjectTypeAircraft));  // not above the user's id
    EXPECT_EQ(addedObjectIds, (std::vector<uint32_t>{500, 501}));
    inRange(500, 1200.0, "SWR12");
    inRange(501, 0.0, "STAT1*");

    const auto releases = sim.packets(SimFunction::AIReleaseControl);
    ASSERT_EQ(releases.size(), 2u);
    EXPECT_EQ(releases[0].u32(16), 500u);
    EXPECT_EQ(releases[0].u32(20), kReqAiReleaseControl);
    {
        std::lock_guard lock(simQueueMutex);
        ASSERT_EQ(clientEventQueue.size(), 6u);
        EXPECT_EQ(clientEventQueue[0].eventId, kClientFreezeLatLonSet);
        EXPECT_EQ(clientEventQueue[1].eventId, kClientFreezeAltitudeSet);
        EXPECT_EQ(clientEventQueue[2].eventId, kClientFreezeAttitudeSet);
        EXPECT_EQ(clientEventQueue[2].value, 1u);
    }
    const auto events = gf_takeSimObjectEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, SimObjectEventKind::OwnLiveAppeared);
    EXPECT_EQ(events[0].key, 20001u);
    EXPECT_EQ(events[0].b, 1200.0);
    EXPECT_EQ(events[1].kind, SimObjectEventKind::OwnStaticAppeared);
    EXPECT_EQ(events[1].key, 42u);
    ASSERT_EQ(pendingCreates.size(), 1u);
    EXPECT_EQ(pendingCreates[0].key, 20002u);
    EXPECT_TRUE(addedObjectIds.empty());
    EXPECT_TRUE(gf_takeSimObjectEvents().empty());  // the list was swapped out
}

TEST_F(Dispatch, ForeignObjectsAreLoggedOrReportedNearTheGround) {
    connect();
    userFix(47.5, 8.5, 1);
    dispatch(gf_msgAddRemove(kEventObjectAdded, 600, kSimObjectTypeAircraft));
    inRange(600, 0.0, "N123");
    EXPECT_NE(logText().find("just spawned, but not by Corvane_P3D, oid: 600, callsign 'N123'"), std::string::npos);
    inRange(601, 2500.0, "DLH1", 0);
    inRange(602, 2500.1, "DLH2");
    inRange(603, 10.0, "STAT*");
    inRange(604, 10.0, "");
    inRange(1, 10.0, "USER");
    const auto events = gf_takeSimObjectEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, SimObjectEventKind::OtherNearGround);
    EXPECT_EQ(events[0].objectId, 601u);
    EXPECT_EQ(events[0].key, 0u);
    EXPECT_EQ(events[0].a, 50.0);
    EXPECT_EQ(events[0].b, 2500.0);
}

TEST_F(Dispatch, RemovedObjectsAreReportedAndForgotten) {
    dispatch(gf_msgAddRemove(kEventObjectAdded, 700, kSimObjectTypeAircraft));
    dispatch(gf_msgAddRemove(kEventObjectAdded, 701, 3));  // not an aircraft
    dispatch(gf_msgAddRemove(kEventObjectRemoved, 700, kSimObjectTypeAircraft));
    EXPECT_TRUE(addedObjectIds.empty());
    const auto events = gf_takeSimObjectEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, SimObjectEventKind::Removed);
    EXPECT_EQ(events[0].objectId, 700u);
}

TEST_F(Dispatch, RefusedCreationGivesTheCreateFailedEvent) {
    pending(31, 20031, "AAL1");
    pending(32, 0, "AAL2");
    dispatch(gf_msgException(22, 31, 0));
    dispatch(gf_msgException(22, 32, 0));
    dispatch(gf_msgException(22, 99, 0));  // no such creation
    EXPECT_TRUE(pendingCreates.empty());
    const auto events = gf_takeSimObjectEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, SimObjectEventKind::CreateFailed);
    EXPECT_EQ(events[0].key, 20031u);
    EXPECT_EQ(events[0].objectId, 0u);
}

TEST_F(Dispatch, StaticDataOfAnAiObject) {
    dispatch(gf_msgData(false, kReqAiStatic, 900, kDefAiStatic, test::Block().f64(6.5).f64(-0.02).bytes()));
    const auto events = gf_takeSimObjectEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, SimObjectEventKind::StaticData);
    EXPECT_EQ(events[0].a, 6.5);
    EXPECT_EQ(events[0].b, -0.02);
}

TEST_F(Dispatch, ExceptionsAreLoggedAndAVersionMismatchIsAUserError) {
    dispatch(gf_msgException(23, 1, 0));
    dispatch(gf_msgException(19, 1, 0));
    dispatch(gf_msgException(42, 1, 0));
    const std::string log = logText();
    EXPECT_NE(log.find("===> SimConnect exception: load flight plan failed"), std::string::npos);
    EXPECT_NE(log.find("SIMCONNECT_EXCEPTION_INVALID_DATA_SIZE"), std::string::npos);
    EXPECT_NE(log.find("===> SIMCONNECT_EXCEPTION #42"), std::string::npos);
    EXPECT_THROW(dispatch(gf_msgException(5, 1, 3)), UserErrorException);
}

TEST_F(Dispatch, MalformedMessagesAreDroppedAndLogged) {
    using test::Message;
    const Message shortData = gf_msgData(false, kReqUserPosition, 1, kDefUserAircraft, gf_userBlock(1, 1));
    const Message truncatedUser(shortData.begin(), shortData.end() - 1);
    const Message shortByType = gf_msgData(true, kReqAiInRange, 900, kDefAiInRange, std::vector<std::byte>(30));
    const Message shortStatic = gf_msgData(false, kReqAiStatic, 900, kDefAiStatic, std::vector<std::byte>(8));
    std::vector<std::byte> garbage(4096);
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<std::byte>((i * 7919u) & 0xFF);
    const std::vector<Message> bad = {
        gf_msgRaw(1, std::vector<std::byte>(4)),   // EXCEPTION without its fields
        gf_msgRaw(2, std::vector<std::byte>(100)), // OPEN cut short
        gf_msgRaw(4, {}),                          // EVENT without its fields
        gf_msgRaw(5, std::vector<std::byte>(8)),
        gf_msgRaw(7, std::vector<std::byte>(4)),
        gf_msgRaw(8, std::vector<std::byte>(10)),
        truncatedUser, shortByType, shortStatic,
        gf_msgRaw(8, garbage),  // data of any request id, sizes that do not fit
        gf_msgRaw(9, garbage),
        gf_msgRaw(77, {}),
        Message(5),  // shorter than any header
    };
    for (const Message& m : bad) dispatch(m);
    dispatch(garbage);
    lf_dispatchProc(nullptr, 0, nullptr);
    EXPECT_FALSE(stopRequested.load());
    EXPECT_TRUE(gf_takeSimObjectEvents().empty());
    const std::string log = logText();
    EXPECT_NE(log.find("OPEN message of 112 bytes is too short"), std::string::npos);
    EXPECT_NE(log.find("user aircraft data of 95 bytes is too short, dropped"), std::string::npos);
    EXPECT_NE(log.find("aircraft in range data of 30 bytes is too short"), std::string::npos);
    EXPECT_NE(log.find("AI static data of 8 bytes is too short"), std::string::npos);
    EXPECT_NE(log.find("! Unknown Dispatch dwID 77"), std::string::npos);
}

}  // namespace
}  // namespace vorn
