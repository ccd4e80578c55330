// The Traffic Reader's thread queues reports while the driver drains them on
// the worker's (run under TSan too).
#include <atomic>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "support/traffic_harness.h"
#include "traffic/live_aircraft.h"
#include "traffic/traffic_driver.h"
#include "traffic/udp_readers.h"
#include "trajectory.h"

namespace vorn {
namespace {

TEST(DriverThreads, ReaderQueuesWhileTheDriverDrains) {
    test::TrafficHarness h({47.0, 8.0});
    constexpr uint32_t kAircraft = 200;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        rtstandin::Flight f;
        f.type = "A320";
        for (uint32_t i = 0; i < kAircraft; ++i) {
            f.id = 60000 + i;
            f.callsign = "THR" + std::to_string(i);
            f.registration = "R" + std::to_string(i);
            trafficReader.onDatagram(
                rtstandin::trafficDatagram(f, 47.0 + i * 0.001, 8.0, 9000, 0, 90, 250, false, 1.7e9 + i));
        }
        done.store(true);
    });
    // The driver ticks while the reader queues (however late its thread
    // starts), then until every report became an aircraft. The harness clock
    // runs as fast as the driver ticks, so a reader that is held up spreads
    // its reports over minutes of that clock, and the first aircraft may be
    // gone before the last is born: what counts is that each was born.
    std::set<uint32_t> born;
    h.afterTick = [&born] {
        for (const LiveAc& ac : liveTraffic.liveAircraft) born.insert(ac.id);
    };
    while (!done.load()) h.run(1);
    for (int i = 0; i < 100000 && born.size() < kAircraft; ++i) h.run(1);
    reader.join();
    EXPECT_EQ(born.size(), kAircraft);
    EXPECT_TRUE(h.violations.empty()) << h.violations.front();
}

}  // namespace
}  // namespace vorn
