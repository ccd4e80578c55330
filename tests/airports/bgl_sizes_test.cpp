// Scenery files of hostile sizes and helipads of unusable widths: the reader
// keeps at most kMaxStandsPerAirport stands an airport, finds double helipads
// in linear time, stops within a file when the program closes, and gives a
// helipad the parking spots' rule for the radius.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "airports/apf_data.h"
#include "airports/bgl_airports.h"
#include "airports/scan_messages.h"
#include "bgl_writer.h"
#include "core/run_flags.h"

namespace vorn {
namespace {

struct ReadResult {
    std::vector<ApfData> airports;
    std::vector<uint32_t> nextHelipadNumbers;
    std::vector<std::string> messages;
};

ReadResult readBgl(const bglw::BglFile& file, const std::function<void()>& afterEach = {}) {
    gf_takeScanMessages();
    ReadResult result;
    const std::vector<uint8_t> bytes = bglw::writeBgl(file);
    lf_processBGLbytes(bytes, "test.bgl", [&](ApfData& airport, const std::string&, uint32_t nextHelipadNumber) {
        result.airports.push_back(airport);
        result.nextHelipadNumbers.push_back(nextHelipadNumber);
        if (afterEach) afterEach();
    });
    result.messages = gf_takeScanMessages();
    return result;
}

// count helipads on a grid of 0.001 degrees (about 100 m), all different.
bglw::Airport helipadField(int count) {
    bglw::Airport airport;
    airport.code = "LSZH";
    airport.names = {"Zurich"};
    airport.helipads.reserve(count);
    for (int i = 0; i < count; ++i)
        airport.helipads.push_back(bglw::Helipad{40.0 + 0.001 * (i / 500), 8.0 + 0.001 * (i % 500), 20.0f, 90.0f});
    return airport;
}

class BglSizes : public ::testing::Test {
protected:
    void TearDown() override { stopRequested.store(false); }
};

// A helipad's radius is half its width, and the parking spots' bounds hold
// for it: above 1 m and below 200 m. A width of 0 or less used to give a stand
// of radius 0 or less, which the park file's reader skips at every load.
TEST_F(BglSizes, AHelipadsRadiusFollowsTheParkingSpotsRule) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float width;
        bool taken;
        std::string message;
    } cases[] = {
        {0.0f, false, "Skipped helipad with radius 0.0 m in test.bgl"},
        {-8.0f, false, "Skipped helipad with radius -4.0 m in test.bgl"},
        {2.0f, false, "Skipped helipad with radius 1.0 m in test.bgl"},
        {2.04f, true, ""},
        {399.8f, true, ""},
        {400.0f, false, "Skipped helipad with radius 200.0 m in test.bgl"},
        {nan, false, "===> Helipad with width nan and heading 90 (skipped) in test.bgl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("width {}", c.width));
        bglw::Airport airport = helipadField(0);
        // The unusable helipad and a usable one at the same place: the one
        // skipped does not make the other a double.
        airport.helipads = {bglw::Helipad{47.1, 8.1, c.width, 90.0f}, bglw::Helipad{47.1, 8.1, 20.0f, 90.0f}};
        const ReadResult read = readBgl(bglw::oneAirport(airport));
        ASSERT_EQ(read.airports.size(), 1u);
        const std::vector<ParkStand>& stands = read.airports[0].stands;
        if (c.taken) {
            ASSERT_EQ(stands.size(), 1u);
            EXPECT_NEAR(stands[0].radiusNm * 1852.0, c.width * 0.5, 1e-4);
            ASSERT_EQ(read.messages.size(), 1u);
            EXPECT_EQ(read.messages[0], "double helipad Zurich (skipped) 47.100000,8.100000");
        } else {
            ASSERT_EQ(stands.size(), 1u);
            EXPECT_NEAR(stands[0].radiusNm * 1852.0, 10.0, 1e-9);
            EXPECT_EQ(read.messages, std::vector<std::string>{c.message});
        }
        for (const ParkStand& stand : stands) EXPECT_GT(stand.radiusNm, 0.0);
    }
}

// An airport record of 200,000 helipads: the reader keeps the first
// kMaxStandsPerAirport, says once that it skipped the rest, and skips the
// parking spots after them too. The read of this record takes about 3 ms
// natively in Release and stays under a second under the sanitizers (measured
// by tools/bench/run hostile_sizes, not here); the double-helipad search was
// quadratic and did not finish within minutes.
TEST_F(BglSizes, AnAirportKeepsAtMostTheCapOfStands) {
    bglw::Airport airport = helipadField(200000);
    airport.helipads.push_back(airport.helipads.front());  // a double after the cap
    bglw::Parking gate;
    airport.parking = {gate};
    const ReadResult read = readBgl(bglw::oneAirport(airport));
    ASSERT_EQ(read.airports.size(), 1u);
    const std::vector<ParkStand>& stands = read.airports[0].stands;
    ASSERT_EQ(stands.size(), kMaxStandsPerAirport);
    EXPECT_EQ(read.nextHelipadNumbers[0], kMaxStandsPerAirport + 1);
    EXPECT_EQ(stands.back().name, fmt::format("helipad{}", kMaxStandsPerAirport));
    for (const ParkStand& stand : stands) ASSERT_TRUE(stand.heli) << stand.name;
    EXPECT_EQ(read.messages,
              std::vector<std::string>{fmt::format(
                  "===> LSZH has more than {} parking spots and helipads, the rest skipped in test.bgl",
                  kMaxStandsPerAirport)});

    // Below the cap nothing is skipped, and a double is still found among many.
    bglw::Airport below = helipadField(static_cast<int>(kMaxStandsPerAirport) - 1);
    below.helipads.push_back(below.helipads[1000]);
    const ReadResult belowRead = readBgl(bglw::oneAirport(below));
    ASSERT_EQ(belowRead.airports.size(), 1u);
    EXPECT_EQ(belowRead.airports[0].stands.size(), kMaxStandsPerAirport - 1);
    EXPECT_EQ(belowRead.messages, std::vector<std::string>{"double helipad Zurich (skipped) 40.002000,8.000000"});
}

// A closing program does not wait for the rest of a file: the airport being
// read is not handed over, nor any airport after it.
TEST_F(BglSizes, TheStopFlagEndsTheReadWithinAFile) {
    bglw::Airport first = helipadField(3);
    bglw::Airport second = helipadField(3);
    second.code = "LSGG";
    bglw::BglFile twoAirports = bglw::oneAirport(first);
    twoAirports.sections[0].subsections[0].airports.push_back(second);
    const ReadResult bothRead = readBgl(twoAirports);
    ASSERT_EQ(bothRead.airports.size(), 2u);

    const ReadResult stoppedAfterFirst = readBgl(twoAirports, [] { stopRequested.store(true); });
    ASSERT_EQ(stoppedAfterFirst.airports.size(), 1u);
    EXPECT_EQ(stoppedAfterFirst.airports[0].code, "LSZH");

    bglw::Airport large = helipadField(20000);
    large.parking.resize(1000);
    stopRequested.store(true);
    const ReadResult stopped = readBgl(bglw::oneAirport(large));
    EXPECT_TRUE(stopped.airports.empty());
    EXPECT_TRUE(stopped.messages.empty());
}

}  // namespace
}  // namespace vorn
