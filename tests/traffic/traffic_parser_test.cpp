#include <fstream>
#include <functional>
#include <mutex>

#include <gtest/gtest.h>

#include "core/geometry.h"
#include "core/traffic_time.h"
#include "support/files.h"
#include "support/sim_link_fixture.h"
#include "support/traffic_input.h"
#include "traffic/incoming_traffic.h"
#include "traffic/loop_state.h"
#include "traffic/park_airport_state.h"
#include "traffic/realtraffic_detection.h"
#include "traffic/udp_readers.h"

namespace vorn {
namespace {

using test::datagramWith;

// A park airport 1 NM north of the recorded position, at 1470 ft.
const ParkAirportPlace kNearPark{"KXYZ", {test::kRealDatagramPosition.lat + 1.0 / 60, test::kRealDatagramPosition.lon},
                                 1470.0, ""};
const ParkAirportPlace kFarPark{"KFAR", {test::kRealDatagramPosition.lat + 10.0 / 60, test::kRealDatagramPosition.lon},
                                1470.0, ""};

enum class Park { None, Near, Far };

struct Row {
    Row(const char* w, std::string d, std::function<void(const TrafficRecord&)> q, std::string l = {},
        Park p = Park::None)
        : what(w), datagram(std::move(d)), queued(std::move(q)), logLine(std::move(l)), park(p) {}
    const char* what;
    std::string datagram;
    // Exactly one of: a queued record to check, a silent drop, a log line.
    std::function<void(const TrafficRecord&)> queued;
    std::string logLine;  // empty and no check: a silent drop
    Park park = Park::None;
};

std::vector<TrafficRecord> lf_drain() {
    std::lock_guard lock(loopMutex);
    std::vector<TrafficRecord> out(incomingTraffic.begin(), incomingTraffic.end());
    incomingTraffic.clear();
    return out;
}

auto lf_any() {
    return [](const TrafficRecord&) {};
}

TEST(TrafficParser, OneDatagramInRecordDropOrLogLineOut) {
    const std::string real(test::kRealDatagram);
    const std::string ground1500 = datagramWith({{4, "1500"}, {8, "100"}});
    const std::vector<Row> rows = {
        {"the real 42-field datagram", real,
         [](const TrafficRecord& r) {
             EXPECT_EQ(r.id, 11298587u);
             EXPECT_DOUBLE_EQ(r.lat, 44.658371);
             EXPECT_DOUBLE_EQ(r.altitude, 10025);
             EXPECT_DOUBLE_EQ(r.verticalSpeed, -1600);
             EXPECT_DOUBLE_EQ(r.track, 353.7);
             EXPECT_DOUBLE_EQ(r.groundSpeed, 292.8);
             EXPECT_EQ(r.callsign, "DAL1812");
             EXPECT_EQ(r.type, "B739");
             EXPECT_EQ(r.registration, "N899DN");
             EXPECT_EQ(r.origin, "");
             EXPECT_EQ(r.destination, "MSP");
             EXPECT_TRUE(r.airline.empty() && r.workCallsign.empty());
             EXPECT_DOUBLE_EQ(r.timestamp, 1738717307.819);
             EXPECT_TRUE(r.airborne);
             EXPECT_FALSE(r.roll.has_value());
             EXPECT_FALSE(r.hasTrueHeading);  // a negative heading leaves it empty
             EXPECT_DOUBLE_EQ(r.trueAirspeed, 350);  // -1 at 10025 ft
             EXPECT_EQ(r.dueTick, trafficTick.load() + kPlayDelayTicks);
         }},
        {"VEH", datagramWith({{9, "GROUND VEH"}}), {}, ""},
        {"hexid 10000", datagramWith({{1, "10000"}}), {}, ""},
        {"hexid 10001", datagramWith({{1, "10001"}}), [](const TrafficRecord& r) { EXPECT_EQ(r.id, 10001u); }},
        {"hexid 12ab", datagramWith({{1, "12ab"}}), {}, ""},
        {"hexid ab12", datagramWith({{1, "ab12"}}), {}, "exception in processLineSub: hexid incorrectab12"},
        {"hexid 2^32", datagramWith({{1, "4294967296"}}), {}, "exception in processLineSub: hexid incorrect4294967296"},
        {"hexid 2^32-1", datagramWith({{1, "4294967295"}}),
         [](const TrafficRecord& r) { EXPECT_EQ(r.id, 4294967295u); }},
        {"null island", datagramWith({{2, "0.00005"}, {3, "-0.00009"}}), {},
         "exception in processLineSub: invalid lalo: 0.000050,-0.000090"},
        {"latitude 91", datagramWith({{2, "91"}}), {}, "exception in processLineSub: invalid lalo: 91.000000,-93.215463"},
        {"nan latitude", datagramWith({{2, "nan"}}), {}, "exception in processLineSub: lat:nan"},
        {"inf longitude", datagramWith({{3, "-inf"}}), {}, "exception in processLineSub: lon:-inf"},
        {"inf timestamp", datagramWith({{14, "inf"}}), {}, "exception in processLineSub: timestamp:inf"},
        {"empty timestamp", datagramWith({{14, ""}}), {}, "exception in processLineSub: timestamp:"},
        {"nan altitude", datagramWith({{4, "nan"}}), {},
         "exception in processLineSub: altitude nan incorrect, from: " + datagramWith({{4, "nan"}})},
        {"nan ground speed", datagramWith({{8, "NaN"}}), {}, "exception in processLineSub: gs:NaN"},
        {"inf vertical speed", datagramWith({{5, "infinity"}}), {}, "exception in processLineSub: vs:infinity"},
        {"nan track", datagramWith({{7, "nan"}}), {}, "exception in processLineSub: track incorrect nan"},
        {"nan TAS", datagramWith({{20, "nan"}}), {}, "exception in processLineSub: TAS incorrectnan"},
        {"nan roll", datagramWith({{23, "nan"}}), {}, "exception in processLineSub: roll:nan"},
        {"nan true heading", datagramWith({{25, "nan"}}), {}, "exception in processLineSub: trueheading:nan"},
        {"overflowing number", datagramWith({{5, "1e999"}}), {}, "exception in processLineSub: vs:1e999"},
        {"too short: 28 fields", "RTTFC,11298587,44.6,-93.2,10025,-1600,0,353.7,292.8,DAL1812,B739,N899DN,null,MSP,"
                                 "1738717307.8,X2,DL1812,adsb_icao,9950,-1,-1,-1,-1,-1,-1,-1,-1,none",
         {}, ""},
        {"end marker", "RTBUF_EOT", {}, ""},
        {"empty", "", {}, ""},
        {"out of range", datagramWith({{2, "50.0"}}), {}, ""},
        {"registration of 13", datagramWith({{11, "ABCDEFGHIJKLM"}}), {}, ""},
        {"ERARMTR0", datagramWith({{9, "ERARMTR0"}}), {}, ""},
        {"AIRPORT1", datagramWith({{9, "AIRPORT1"}}), {}, ""},
        {"no callsign, no registration", datagramWith({{9, "null"}, {11, "null"}}), {}, ""},
        {"@ callsign emptied", datagramWith({{9, "@@@@@@@@"}}),
         [](const TrafficRecord& r) { EXPECT_EQ(r.callsign, ""); }},
        {"ZZZZ", datagramWith({{10, "ZZZZ"}}), {}, ""},
        {"type 0", datagramWith({{10, "0"}}), {}, ""},
        {"A3 glider type", datagramWith({{10, "GLID"}}), {}, ""},
        {"no category, glider type", datagramWith({{10, "GLID"}, {28, ""}}),
         [](const TrafficRecord& r) { EXPECT_EQ(r.type, "GLID"); }},
        {"category B1", datagramWith({{28, "B1"}}), {}, ""},
        {"category C2", datagramWith({{28, "C2"}}), {}, ""},
        {"category null", datagramWith({{28, "null"}}), lf_any()},
        {"heading 0, track 0", datagramWith({{25, "0"}, {7, "0"}}),
         [](const TrafficRecord& r) {
             EXPECT_TRUE(r.hasTrueHeading);
             EXPECT_DOUBLE_EQ(*r.trueHeading, kTwoPi);
             EXPECT_DOUBLE_EQ(r.track, 360.0);
         }},
        {"heading 90, empty track", datagramWith({{25, "90"}, {7, ""}}),
         [](const TrafficRecord& r) {
             EXPECT_DOUBLE_EQ(*r.trueHeading, 90 * kDegToRad);
             EXPECT_DOUBLE_EQ(r.track, 90.0);
         }},
        {"heading 90 not from adsb_icao", datagramWith({{25, "90"}, {17, "mlat"}}),
         [](const TrafficRecord& r) { EXPECT_FALSE(r.trueHeading.has_value()); }},
        {"heading 361", datagramWith({{25, "361"}}), {}, "exception in processLineSub: trueheading: 361.00"},
        {"bank 10 right", datagramWith({{23, "10"}}),
         [](const TrafficRecord& r) { EXPECT_DOUBLE_EQ(*r.roll, -10 * kDegToRad); }},
        {"bank 0", datagramWith({{23, "0"}}), [](const TrafficRecord& r) { EXPECT_FALSE(r.roll.has_value()); }},
        {"TAS given", datagramWith({{20, "0"}}), [](const TrafficRecord& r) { EXPECT_EQ(r.trueAirspeed, 0); }},
        {"TAS -1 above 20000", datagramWith({{4, "20001"}}),
         [](const TrafficRecord& r) { EXPECT_EQ(r.trueAirspeed, 430); }},
        {"800 ft 130 kt, no park airport", datagramWith({{4, "800"}, {8, "130"}}),
         [](const TrafficRecord& r) {
             EXPECT_TRUE(r.airborne);
             EXPECT_EQ(r.altitude, 800);
         }},
        {"on the ground, no park airport", datagramWith({{4, "0"}, {8, "10"}}), {}, ""},
        {"20000 ft at 30 kt, no park airport", datagramWith({{4, "20000"}, {8, "30"}}), {}, ""},
        {"1500 ft 100 kt near a park airport at 1470", ground1500,
         [](const TrafficRecord& r) {
             EXPECT_FALSE(r.airborne);
             EXPECT_EQ(r.altitude, 0);
             EXPECT_FALSE(r.roll.has_value());
             EXPECT_EQ(r.trueAirspeed, 180);
         },
         "", Park::Near},
        {"1500 ft 100 kt, park airport 10 NM away", ground1500, {}, "", Park::Far},
        {"1500 ft 130 kt near the park airport", datagramWith({{4, "1500"}, {8, "130"}}),
         [](const TrafficRecord& r) { EXPECT_TRUE(r.airborne); }, "", Park::Near},
        {"20000 ft at 30 kt near the park airport", datagramWith({{4, "20000"}, {8, "30"}}),
         [](const TrafficRecord& r) { EXPECT_FALSE(r.airborne); }, "", Park::Near},
    };

    test::TrafficInputScope scope;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.park == Park::None) {
            gf_setTrafficParkAirport(std::nullopt);
            trafficReader.referenceElevation = std::nullopt;
        } else {
            const ParkAirportPlace& place = row.park == Park::Near ? kNearPark : kFarPark;
            gf_setTrafficParkAirport(place);
            trafficReader.referenceElevation = place.elevationFt;
        }
        const test::LogMark log;
        trafficReader.receiveText(row.datagram);
        const auto queued = lf_drain();
        const std::string logged = log.text();
        if (row.queued) {
            ASSERT_EQ(queued.size(), 1u);
            row.queued(queued.front());
            EXPECT_EQ(logged, "");
        } else {
            EXPECT_TRUE(queued.empty());
            EXPECT_EQ(logged, row.logLine.empty() ? "" : row.logLine + "\r\n");
        }
    }
}

TEST(TrafficParser, AirborneAltitudesAreCorrectedForTheQnhAndTheGroundTestUsesThem) {
    struct Row {
        const char* what;
        int qnh;
        std::string datagram;
        double altitude;
        bool airborne;
    };
    const Row rows[] = {
        {"standard QNH", 1013, datagramWith({{4, "5000"}, {8, "200"}}), 5000, true},
        {"high QNH", 1035, datagramWith({{4, "5000"}, {8, "200"}}), 5000 + 22 * 27.0, true},
        {"low QNH", 990, datagramWith({{4, "5000"}, {8, "200"}}), 5000 - 23 * 27.0, true},
        // The ground test compares the park airport's elevation (1470 ft)
        // with the altitude under the QNH: at 1035 hPa the field lies at
        // 876 ft pressure altitude, at 990 hPa at 2091 ft.
        {"on the ground near the park airport", 1035, datagramWith({{4, "900"}, {8, "100"}}), 0, false},
        {"600 ft above the park airport at a high QNH", 1035, datagramWith({{4, "1500"}, {8, "100"}}),
         1500 + 22 * 27.0, true},
        {"on the ground at a low QNH", 990, datagramWith({{4, "2075"}, {8, "100"}}), 0, false},
    };
    test::TrafficInputScope scope;
    gf_setTrafficParkAirport(kNearPark);
    trafficReader.referenceElevation = kNearPark.elevationFt;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        currentQnh.store(row.qnh);
        trafficReader.receiveText(row.datagram);
        const auto queued = lf_drain();
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_DOUBLE_EQ(queued.front().altitude, row.altitude);
        EXPECT_EQ(queued.front().airborne, row.airborne);
    }
    currentQnh.store(1013);
    gf_setTrafficParkAirport(std::nullopt);
    trafficReader.referenceElevation = std::nullopt;
}

TEST(TrafficParser, ShortDatagramsAreCountedNotLogged) {
    test::TrafficInputScope scope;
    const uint64_t before = trafficReader.shortDatagramCount.load();
    const test::LogMark log;
    trafficReader.receiveText("RTBUF_EOT");
    trafficReader.receiveText("a,b,c");
    EXPECT_EQ(trafficReader.shortDatagramCount.load(), before + 2);
    EXPECT_EQ(log.text(), "");
}

TEST(TrafficParser, PausedLoopQueuesNothingButTimeAndCallsignsMove) {
    test::TrafficInputScope scope;
    {
        std::lock_guard lock(loopMutex);
        loopRunning = false;
    }
    trafficReader.startCollecting();
    trafficReader.receiveText(datagramWith({{14, "1738717400.5"}}));
    EXPECT_DOUBLE_EQ(trafficTime.load(), 1738717400.5);
    trafficReader.receiveText(datagramWith({{9, "UAL1"}, {4, "0"}, {8, "5"}}));  // dropped later (ground)
    EXPECT_TRUE(lf_drain().empty());
    const auto seen = trafficReader.takeSeenCallsigns();
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen.count("DAL1812") && seen.count("UAL1"));
    EXPECT_FALSE(trafficReader.collectCallsigns.load());
}

TEST(TrafficParser, RepeatIsDroppedOnlyWhileRealTrafficIsNotOnThisComputer) {
    test::TrafficInputScope scope;
    const uint32_t before = trafficReader.datagramCount.load();
    trafficReader.receiveText(test::kRealDatagram);
    trafficReader.receiveText(test::kRealDatagram);
    EXPECT_EQ(lf_drain().size(), 2u);
    realTrafficDetected.store(false);
    trafficReader.lastDatagram.clear();
    trafficReader.receiveText(test::kRealDatagram);
    trafficReader.receiveText(test::kRealDatagram);
    EXPECT_EQ(lf_drain().size(), 1u);
    EXPECT_EQ(trafficReader.datagramCount.load(), before + 4);
}

TEST(TrafficParser, OversizeDatagramIsLoggedAndDropped) {
    test::TrafficInputScope scope;
    const test::LogMark log;
    trafficReader.receiveText(std::string(20000, 'x'));
    EXPECT_EQ(log.text(), "buffer overrun: 20000 bytes\r\n");
    trafficReader.receiveText(test::kRealDatagram);
    EXPECT_EQ(lf_drain().size(), 1u);
}

TEST(TrafficParser, FloodKeepsTheNewestAndCountsTheDropped) {
    test::TrafficInputScope scope;
    const uint64_t before = droppedIncomingCount.load();
    const test::LogMark log;
    for (uint32_t i = 0; i < kMaxIncomingTraffic + 5; ++i)
        trafficReader.receiveText(datagramWith({{1, std::to_string(20000 + i)}}));
    const auto queued = lf_drain();
    ASSERT_EQ(queued.size(), kMaxIncomingTraffic);
    EXPECT_EQ(queued.front().id, 20005u);
    EXPECT_EQ(droppedIncomingCount.load(), before + 5);
    // One line for the flood, not one per drop.
    const auto lines = test::splitLines(log.text());
    EXPECT_LE(lines.size(), 1u);
}

// Every report of the recorded real-world flights parses without an error
// line; the ground reports are dropped while no park airport is set.
TEST(TrafficParser, RecordedFlightsParseWithoutErrors) {
    const std::filesystem::path replay = test::sharedPath("fixtures/replay");
    ASSERT_TRUE(std::filesystem::exists(replay)) << replay;
    for (const auto& entry : std::filesystem::directory_iterator(replay)) {
        if (entry.path().extension() != ".script") continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path());
        std::string line;
        size_t reports = 0, airborne = 0, queued = 0;
        const test::LogMark log;
        bool first = true;
        std::unique_ptr<test::TrafficInputScope> scope;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            const std::string datagram = line.substr(line.find('\t') + 1);
            if (datagram.rfind("RTTFC", 0) != 0) continue;
            if (first) {
                // The reference position is the first report's.
                const auto lat = std::stod(datagram.substr(datagram.find(',', 6) + 1));
                const size_t c2 = datagram.find(',', datagram.find(',', 6) + 1);
                const auto lon = std::stod(datagram.substr(c2 + 1));
                scope = std::make_unique<test::TrafficInputScope>(LatLon{lat, lon});
                first = false;
            }
            ++reports;
            trafficReader.receiveText(datagram);
            for (const TrafficRecord& r : lf_drain()) {
                ++queued;
                if (r.airborne) ++airborne;
                EXPECT_TRUE(r.airborne) << datagram;
            }
        }
        EXPECT_EQ(log.text(), "");
        EXPECT_GT(reports, 100u);
        EXPECT_GT(queued, 0u);
    }
}

}  // namespace
}  // namespace vorn
