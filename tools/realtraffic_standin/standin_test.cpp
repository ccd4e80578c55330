#include <sstream>

#include <gtest/gtest.h>

#include "inputs.h"
#include "trajectory.h"
#include "udp_player.h"

namespace rtstandin {
namespace {

// The shipped trajectory descriptions; RTSTANDIN_SOURCE_DIR has to be defined by the build for
// this file to compile.
const std::filesystem::path kScripts = std::filesystem::path(RTSTANDIN_SOURCE_DIR) / "scripts";

// Splits on commas; getline yields nothing for an empty last field, so a trailing comma adds it
// back: "a,b," gives three fields, and an empty datagram gives none.
std::vector<std::string> fieldsOf(const std::string& datagram) {
    std::vector<std::string> out;
    std::stringstream in(datagram);
    for (std::string f; std::getline(in, f, ',');) out.push_back(f);
    if (!datagram.empty() && datagram.back() == ',') out.emplace_back();
    return out;
}

TEST(Script, ReadsMergesAndRejects) {
    // Script a holds a comment, a CRLF line and a blank line; the size of 4 below proves only two
    // entries come from a.
    std::istringstream a("# c\n0.5\tRTTFC,a\n2\t{\"QNH\":1000}\r\n\n");
    std::istringstream b("0.5\tRTTFC,b\n1\tRTTFC,c\n");
    // Sorted by offset: 0.5 a, 0.5 b, 1 c, then the QNH at 2.
    const auto merged = mergeScripts({readScript(a, "a"), readScript(b, "b")});
    ASSERT_EQ(merged.size(), 4u);
    EXPECT_EQ(merged[0].datagram, "RTTFC,a");  // equal offsets keep the input order
    EXPECT_EQ(merged[1].datagram, "RTTFC,b");
    EXPECT_EQ(merged[2].datagram, "RTTFC,c");
    EXPECT_TRUE(merged[3].isQnh());
    // A space instead of a tab between offset and datagram must be rejected.
    std::istringstream bad("0.5 RTTFC\n");
    EXPECT_THROW(readScript(bad, "bad"), std::runtime_error);
}

TEST(Script, TimestampRewriteTouchesField14Only) {
    // Index 14 counts RTTFC as field 0; the new time is written with three decimals, so .25
    // becomes .250.
    const std::string d = "RTTFC,1,2,3,4,5,6,7,8,9,10,11,12,13,1738717307.819,15,16";
    EXPECT_EQ(withTimestamp(d, 1800000000.25), "RTTFC,1,2,3,4,5,6,7,8,9,10,11,12,13,1800000000.250,15,16");
    // A datagram without a field 14 comes back unchanged.
    EXPECT_EQ(withTimestamp("RTBUF_EOT", 1.0), "RTBUF_EOT");
}

TEST(Script, PlaysFromALaterOffsetWithTheQnhBeforeIt) {
    std::istringstream in("0\t{\"QNH\":1035}\n0\tRTTFC,a\n300\t{\"QNH\":1034}\n539\tRTTFC,b\n"
                          "540\tRTTFC,c\n541.5\tRTTFC,d\n");
    // Entries before 540 are dropped except the last QNH (1034 at 300), which leads at offset 0;
    // the rest shift by 540, so 541.5 becomes 1.5.
    const auto part = fromOffset(readScript(in, "s"), 540);
    ASSERT_EQ(part.size(), 3u);
    EXPECT_EQ(part[0].datagram, "{\"QNH\":1034}");
    EXPECT_DOUBLE_EQ(part[0].offset, 0.0);
    EXPECT_EQ(part[1].datagram, "RTTFC,c");
    EXPECT_DOUBLE_EQ(part[1].offset, 0.0);
    EXPECT_EQ(part[2].datagram, "RTTFC,d");
    EXPECT_DOUBLE_EQ(part[2].offset, 1.5);
    // With no QNH before the start, nothing is put in front.
    std::istringstream noQnh("0\tRTTFC,a\n10\tRTTFC,b\n");
    const auto all = fromOffset(readScript(noQnh, "n"), 0);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].datagram, "RTTFC,a");
}

TEST(Trajectory, ReportsEveryTwoSecondsAirborneAndFiveOnTheGround) {
    std::istringstream in(
        "flight 20001 TST1 A320 D-ATST EDDF EDDM\n"
        "at 50.0 8.0 3000 120 air\n"
        "at 50.0 8.05 0 120 ground\n"   // about 1.93 NM: 58 s
        "at 50.0 8.06 0 10 ground hold=20\n");
    const TrajectoryFile file = readTrajectories(in, "t");
    // The base time 1000 is added to each offset to give field 14.
    const auto entries = generateFlight(file.flights.at(0), 1000.0);
    ASSERT_GT(entries.size(), 10u);
    double previous = -1;
    bool sawGround = false;
    for (const auto& e : entries) {
        const auto f = fieldsOf(e.datagram);
        ASSERT_EQ(f.size(), 42u) << e.datagram;
        EXPECT_EQ(f[1], "20001");
        EXPECT_NEAR(std::stod(f[14]), 1000.0 + e.offset, 0.001);
        // Field 6 equal to "1" marks a report on the ground.
        const bool ground = f[6] == "1";
        if (previous >= 0) {
            // The 1e-9 allows for rounding in the generated offsets.
            EXPECT_LE(e.offset - previous, ground ? 5.0 + 1e-9 : 2.0 + 1e-9);
        }
        // Only a ground gap above 2 s shows the longer ground interval is really used.
        if (ground && previous >= 0 && e.offset - previous > 2.0 + 1e-9) sawGround = true;
        previous = e.offset;
    }
    EXPECT_TRUE(sawGround);
    // Descending on the first leg; standing at the end.
    EXPECT_LT(std::stod(fieldsOf(entries[1].datagram)[5]), 0);
    EXPECT_EQ(std::stod(fieldsOf(entries.back().datagram)[8]), 0);
}

TEST(Trajectory, BadDescriptionsNameTheirLine) {
    // In order: a point before any flight, a flight number the reader refuses, a non-numeric
    // altitude, an unknown phase, qnh without a value, an unknown keyword.
    for (const char* text : {"at 1 2 3 4 air\n", "flight 100 A B C D E\n", "flight 20001 A B C D E\nat 1 2 x 4 air\n",
                             "flight 20001 A B C D E\nat 1 2 3 4 sky\n", "qnh\n", "wobble\n"}) {
        std::istringstream in(text);
        EXPECT_THROW(readTrajectories(in, "t"), std::runtime_error) << text;
    }
    // Two points at speed 0 read without error; the flight fails only when traffic is generated.
    std::istringstream still("flight 20001 A B C D E\nat 50 8 0 0 ground\nat 50 8.1 0 0 ground\n");
    EXPECT_THROW(generateTraffic(readTrajectories(still, "t"), 0.0), std::runtime_error);
}

TEST(Trajectory, EveryShippedScriptGenerates) {
    for (const char* name : {"arrival.traj", "departure.traj", "overflight.traj", "helicopter.traj"}) {
        SCOPED_TRACE(name);
        const auto entries = loadInputs({kScripts / name}, 1.7e9);
        EXPECT_GT(entries.size(), 20u);
    }
}

TEST(UdpPlayer, PlaysInOrderToTheirPortsWithShiftAndQnh) {
    std::vector<ScriptEntry> entries{{0.0, "RTTFC,1,2,3,4,5,6,7,8,9,10,11,12,13,100.000,15"},
                                     {5.0, "{\"QNH\":1000}"},
                                     {25.0, "RTTFC,1,2,3,4,5,6,7,8,9,10,11,12,13,125.000,15"}};
    double now = 5000.0;
    // The sleep never moves now backwards, so playback takes no real time.
    PlayClock clock{[&] { return now; }, [&](double until) { now = std::max(now, until); }};
    std::vector<std::pair<uint16_t, std::string>> sent;
    UdpPlayOptions options;
    options.shiftToNow = true;
    options.qnh = 1013;
    options.rate = 5.0;
    // The count returned is the number of datagrams passed to the sender, QNH repeats included.
    const size_t count = playUdp(entries, options, [&](uint16_t port, std::string_view d) {
        sent.emplace_back(port, std::string(d));
        return true;
    }, clock);
    // QNH at 0, 10, 20 script seconds; three script entries.
    ASSERT_EQ(count, 6u);
    // The configured QNH is sent first, at script time 0.
    EXPECT_EQ(sent[0], (std::pair<uint16_t, std::string>{kQnhPort, "{\"QNH\":1013}"}));
    EXPECT_EQ(sent[1].first, kTrafficPort);
    // With shiftToNow the timestamp becomes the clock's time at sending: 5000 for offset 0.
    EXPECT_EQ(fieldsOf(sent[1].second)[14], "5000.000");
    // The script's own QNH at offset 5 follows the first traffic entry.
    EXPECT_EQ(sent[2].second, "{\"QNH\":1000}");
    EXPECT_EQ(fieldsOf(sent.back().second)[14], "5005.000");  // 25 s at five times the speed
    EXPECT_DOUBLE_EQ(now, 5005.0);
}

}  // namespace
}  // namespace rtstandin
