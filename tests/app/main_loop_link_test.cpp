// The main loop's look for a new RealTraffic client while the link is down:
// it holds neither the loop's nor the queues' lock while it waits.
#include "app/main_loop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <vector>

#include "app/loop_driver.h"
#include "core/run_control/exit_reason.h"
#include "core/traffic_time.h"
#include "simlink/sim_queues.h"
#include "simlink/sim_state.h"
#include "support/scripted_link_sockets.h"
#include "support/settings_file.h"
#include "traffic/loop_state.h"
#include "traffic/realtraffic_detection.h"
#include "traffic/tcp_link.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

class MainLoopLinkTest : public test::SettingsFileTest {
protected:
    void SetUp() override {
        SettingsFileTest::SetUp();
        gf_clearStopUnlessClosed();
        gf_setLinkSocketsForTest(&sockets);
        realTrafficDetected = true;
        linkConnected = false;
        professionalEdition = false;
        // A known position: the loop reports it, and looks for a client each time.
        userAircraft.latitude = 52.0;
        userAircraft.longitude = 4.0;
    }
    void TearDown() override {
        gf_setLinkSocketsForTest(nullptr);
        gf_clearStopUnlessClosed();
        linkConnected = false;
        userAircraft = {};
        SettingsFileTest::TearDown();
    }

    test::ScriptedSockets sockets;
};

TEST_F(MainLoopLinkTest, WaitForANewClientHoldsNeitherLoopNorQueueLock) {
    // A paused simulation: the main loop reports the position every 100 wakes.
    simRunning = false;
    lf_resetMainLoopState();
    sockets.timeoutsBeforeClient = 2;
    bool locksFree = false;
    sockets.onAccept = [&] {
        auto other = std::async(std::launch::async, [] {
            std::scoped_lock both(loopMutex, simQueueMutex);
            return true;
        });
        locksFree = other.wait_for(10s) == std::future_status::ready;
    };
    // One look per report, every 100 wakes: the third finds the client.
    for (int wake = 0; wake < 300; ++wake) ASSERT_TRUE(lf_tick(gf_trafficLoopDriver()));
    EXPECT_TRUE(locksFree);
    EXPECT_EQ(sockets.waits, std::vector<milliseconds>(3, 0ms));
    EXPECT_TRUE(linkConnected.load());
    lf_resetMainLoopState();
}

}  // namespace
}  // namespace vorn
