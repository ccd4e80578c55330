// The stand-in's generated traffic is what the parser takes: every report of
// the shipped trajectories parses, and the ground part of an arrival and a
// departure is kept at their park airports.
#include <mutex>

#include <gtest/gtest.h>

#include "inputs.h"
#include "support/sim_link_fixture.h"
#include "support/traffic_input.h"
#include "traffic/incoming_traffic.h"
#include "traffic/loop_state.h"
#include "traffic/park_airport_state.h"
#include "traffic/udp_readers.h"

namespace vorn {
namespace {

TEST(GeneratedTraffic, ShippedTrajectoriesParseAndKeepGroundAtTheParkAirport) {
    struct Case {
        const char* file;
        std::optional<ParkAirportPlace> park;
        bool groundExpected;
    };
    const std::vector<Case> cases = {
        {"arrival.traj", ParkAirportPlace{"EDDF", {50.0379, 8.5622}, 364, "FRA"}, true},
        {"departure.traj", ParkAirportPlace{"LSZH", {47.4647, 8.5492}, 1417, "ZRH"}, true},
        {"overflight.traj", std::nullopt, false},
        {"helicopter.traj", std::nullopt, false},
    };
    const auto scripts = std::filesystem::path(CORVANE_SOURCE_DIR) / "tools" / "realtraffic_standin" / "scripts";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto entries = rtstandin::loadInputs({scripts / c.file}, 1.7e9);
        test::TrafficInputScope scope(c.park ? c.park->position : LatLon{47.4, 8.5});
        gf_setTrafficParkAirport(c.park);
        if (c.park) trafficReader.referenceElevation = c.park->elevationFt;
        const test::LogMark log;
        size_t reports = 0;
        for (const auto& e : entries) {
            if (e.isQnh()) continue;
            trafficReader.receiveText(e.datagram);
            ++reports;
        }
        std::lock_guard lock(loopMutex);
        size_t ground = 0;
        for (const auto& r : incomingTraffic) ground += r.airborne ? 0 : 1;
        EXPECT_EQ(log.text(), "");
        EXPECT_EQ(incomingTraffic.size(), reports);  // nothing dropped
        EXPECT_EQ(ground > 0, c.groundExpected);
    }
}

}  // namespace
}  // namespace vorn
