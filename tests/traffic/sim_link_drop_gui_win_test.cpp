// The simulator's link breaks under live traffic: the program ends its run as
// for a closed simulator, the simulator removes the objects of the closed
// client, and the program started again brings the traffic back in a new
// session; its close leaves nothing behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "support/live_traffic_program_win.h"
#include "support/sim_link_fixture.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;

// Start-up, RealTraffic's handshake, 30 s until a report is played, one
// creation every half second.
constexpr auto kCreationTimeout = 180s;
constexpr auto kStepTimeout = 20s;
constexpr auto kExitTimeout = 20s;

const std::set<std::string> kCallsigns{"KLM57", "DLH4AB", "EZY21"};

class SimLinkDropGuiTest : public test::LiveTrafficProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(start(test::endToEndTraffic()));
    }
    // Every object has its flight plan and is being moved: its activation is over.
    bool allActive(const std::map<std::string, test::SimObject>& objects) const {
        const auto planned = withFlightPlan();
        std::set<test::SimObject> moved;
        for (const auto& e : simEvents("moved")) moved.insert(test::simObjectOf(e));
        for (const auto& [callsign, object] : objects)
            if (!planned.count(object) || !moved.count(object)) return false;
        return true;
    }
};

TEST_F(SimLinkDropGuiTest, ADroppedLinkEndsTheRunAndTheTrafficComesBackWithTheProgram) {
    const auto first = waitForCreated(kCallsigns, kCreationTimeout);
    ASSERT_EQ(first.size(), kCallsigns.size()) << log();
    ASSERT_TRUE(test::gf_waitUntil([&] { return allActive(first); }, kStepTimeout));

    // While the flight is paused the worker asks nothing of the simulator, so
    // only the SimClient thread sees the link break: the run ends as for a
    // closed simulator. (A request of the worker failing first would end it
    // with "SIMCONNECT ERROR" and a restart.)
    ASSERT_EQ(sim->control("pause"), "ok");
    ASSERT_TRUE(test::waitForLogWith(dir, " Flight not running", kStepTimeout)) << log();
    const auto before = objectsLeft();
    ASSERT_EQ(before.size(), kCallsigns.size());
    ASSERT_EQ(sim->control("drop"), "ok");
    ASSERT_TRUE(test::waitForLogWith(dir, "Exiting: SIM WAS CLOSED", kStepTimeout)) << log();
    EXPECT_EQ(program->waitExit(kExitTimeout), std::optional<DWORD>(0));
    const std::string firstLog = log();
    EXPECT_NE(firstLog.find("Flight Simulator no longer connected, Corvane_P3D will stop ..."), std::string::npos);
    EXPECT_EQ(firstLog.find("SIMCONNECT ERROR"), std::string::npos);
    EXPECT_EQ(firstLog.find("Restarting after"), std::string::npos);

    // The simulator removed the closed client's objects.
    ASSERT_TRUE(waitForLinksClosed());
    std::set<test::SimObject> goneWithLink;
    for (const auto& e : simEvents("removed"))
        if (e.value("reason", "") == "client closed") goneWithLink.insert(test::simObjectOf(e));
    EXPECT_EQ(goneWithLink, before);
    EXPECT_TRUE(objectsLeft().empty());

    // Started again, the program connects anew and the traffic comes back.
    ASSERT_NO_FATAL_FAILURE(startAgain());
    const int firstSession = first.begin()->second.first;
    std::map<std::string, test::SimObject> second;
    ASSERT_TRUE(test::gf_waitUntil(
        [&] {
            second.clear();
            for (const auto& [callsign, entry] : created()) {
                const auto object = test::simObjectOf(entry);
                if (kCallsigns.count(callsign) && object.first != firstSession) second[callsign] = object;
            }
            return second.size() == kCallsigns.size();
        },
        kCreationTimeout))
        << log();
    ASSERT_TRUE(test::gf_waitUntil([&] { return allActive(second); }, kStepTimeout));

    ASSERT_NO_FATAL_FAILURE(closeProgram());
    EXPECT_TRUE(objectsLeft().empty());
}

}  // namespace
}  // namespace vorn
