/*
 * Tests, through the shared globals qnhReader, trafficReader, mainWindow and currentQnh, three
 * things: the main loop's per-reader liveness check, QNH decoding of a datagram, and the reader
 * publishing what it decoded. The liveness test swaps in a repaint hook that collects areas in
 * gRepainted, so each check can be judged by how many repaints it asked for. It puts the globals
 * back at its end. The decode table pairs each datagram with the expected value, log kind and
 * text. The reader test watches the light to see whether a datagram was published.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/panel/panel_state.h"
#include "core/panel/window_area.h"
#include "support/sim_link_fixture.h"
#include "traffic/udp_readers.h"

namespace vorn {
namespace {

// check() clears this before each gf_checkReadersAlive, so its size afterwards is that one check's
// repaint count.
std::vector<WindowArea> gRepainted;
void lf_recordRepaint(WindowArea area) noexcept { gRepainted.push_back(area); }

// The main loop's check: a reader with no datagram since the last check shows
// "no data", and "receiving" again at the first check after one arrived; each
// reader on its own, and nothing while the link is down.
TEST(ReadersAlive, ASilentReaderShowsNoDataUntilItsNextDatagram) {
    gf_setInvalidateAreaHook(lf_recordRepaint);
    gf_resetReadersForRestart();
    const auto counts = [](uint32_t qnh, uint32_t traffic) {
        qnhReader.datagramCount.store(qnh);
        trafficReader.datagramCount.store(traffic);
    };
    const auto lights = [] {
        return std::vector<int>{mainWindow.qnhReaderLight.load(), mainWindow.trafficReaderLight.load()};
    };
    const auto check = [] {
        gRepainted.clear();
        gf_checkReadersAlive();
        return gRepainted.size();
    };
    // Both counts equal their checked counts and both lights show receiving, so the first check
    // with the link up must turn a reader to no data.
    counts(0, 0);
    qnhReader.checkedCount.store(0);
    trafficReader.checkedCount.store(0);
    mainWindow.qnhReaderLight.store(kReaderDataArriving);
    mainWindow.trafficReaderLight.store(kReaderDataArriving);

    // With the link down the check repaints nothing and leaves both lights as they were.
    mainWindow.linkLight.store(false);
    EXPECT_EQ(check(), 0u);
    EXPECT_EQ(lights(), (std::vector<int>{kReaderDataArriving, kReaderDataArriving}));

    mainWindow.linkLight.store(true);
    counts(0, 5);  // only the Traffic Reader received
    // QNH count 0 equals its checked 0, so it goes to no data; traffic 5 differs from 0, so it
    // stays receiving and its checked count becomes 5.
    EXPECT_EQ(check(), 1u);
    EXPECT_EQ(lights(), (std::vector<int>{kReaderNoData, kReaderDataArriving}));
    EXPECT_EQ(trafficReader.checkedCount.load(), 5u);

    counts(1, 5);  // now only the QNH Reader
    EXPECT_EQ(check(), 2u);
    EXPECT_EQ(lights(), (std::vector<int>{kReaderDataArriving, kReaderNoData}));

    counts(2, 6);  // both: the QNH light was set by the check already, no repaint for it
    EXPECT_EQ(check(), 1u);
    EXPECT_EQ(lights(), (std::vector<int>{kReaderDataArriving, kReaderDataArriving}));
    EXPECT_EQ(qnhReader.checkedCount.load(), 2u);
    EXPECT_EQ(trafficReader.checkedCount.load(), 6u);

    // Restores a down link, no hook and zero traffic counts, so tests that run later are not
    // affected by this one.
    mainWindow.linkLight.store(false);
    gf_setInvalidateAreaHook(nullptr);
    gf_resetReadersForRestart();
    trafficReader.datagramCount.store(0);
    trafficReader.checkedCount.store(0);
}

TEST(QnhDecode, Table) {
    using Log = QnhVerdict::Log;
    struct Row {
        std::string datagram;
        std::optional<int> qnh;
        Log log;
        std::string text;
    };
    // Both values lie just past the 32-bit range; the expected text shows them reported as strange
    // at full size, not wrapped into range.
    const std::string big = R"({"QNH":4294967297})";
    const std::string negativeBig = R"({"QNH":-4294967297})";
    // 930 and 1080 are accepted and 900 is not; a quoted number parses even with trailing text; a
    // bad or overflowing string is logged Marked; a missing or non-numeric QNH gives "no QNH".
    const std::vector<Row> rows = {
        {R"({"QNH":2992})", 1013, Log::None, ""},
        {R"({"QNH":1020.5})", 1021, Log::None, ""},
        {R"({"ICAO":"KMSP","QNH":1035})", 1035, Log::None, ""},
        {R"({"QNH":"1015"})", 1015, Log::None, ""},
        {R"({"QNH":"1015hPa"})", 1015, Log::None, ""},
        {R"({"QNH":930})", 930, Log::None, ""},
        {R"({"QNH":1080})", 1080, Log::None, ""},
        {R"({"QNH":"x"})", std::nullopt, Log::Marked, R"(QNH string parse error: x in {"QNH":"x"})"},
        {R"({"QNH":"99999999999"})", std::nullopt, Log::Marked,
         R"(QNH string parse error: 99999999999 in {"QNH":"99999999999"})"},
        {R"({"QNH":900})", std::nullopt, Log::Line, R"(? Strange QNH 900 found in {"QNH":900})"},
        {R"({"QNH":null})", std::nullopt, Log::Line, R"(no QNH {"QNH":null})"},
        {R"({})", std::nullopt, Log::Line, R"(no QNH {})"},
        {R"({"QNH":{}})", std::nullopt, Log::Line, R"(no QNH {"QNH":{}})"},
        {R"({"QNH":[]})", std::nullopt, Log::Line, R"(no QNH {"QNH":[]})"},
        {R"({"QNH":true})", std::nullopt, Log::Line, R"(no QNH {"QNH":true})"},
        {big, std::nullopt, Log::Line, "? Strange QNH 4294967297 found in " + big},
        {negativeBig, std::nullopt, Log::Line, "? Strange QNH -4294967297 found in " + negativeBig},
        {R"({"QNH":1e300})", std::nullopt, Log::Line, R"(Exception narrowing error, in {"QNH":1e300})"},
        {"[1013]", std::nullopt, Log::Line, "no QNH [1013]"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.datagram);
        const QnhVerdict v = gf_decodeQnh(row.datagram);
        EXPECT_EQ(v.qnh, row.qnh);
        EXPECT_EQ(v.log, row.log);
        EXPECT_EQ(v.text, row.text);
    }
    // A syntax error is logged with the parser's message; its text is the library's.
    const QnhVerdict bad = gf_decodeQnh("{\"QNH\":");
    EXPECT_EQ(bad.log, Log::Line);
    // rfind with start 0 is a prefix test.
    EXPECT_EQ(bad.text.rfind("Exception ", 0), 0u);
    EXPECT_NE(bad.text.find(", in {\"QNH\":"), std::string::npos);
}

TEST(QnhReader, PublishesChangesAndEveryStandardPressure) {
    const test::LogMark log;
    // The light is preset to no data so that it shows whether this datagram was published.
    qnhReader.lastQnh.store(1013);
    mainWindow.qnhReaderLight.store(kReaderNoData);
    qnhReader.receiveText(R"({"QNH":1020})");
    EXPECT_EQ(currentQnh.load(), 1020);
    EXPECT_EQ(mainWindow.qnh.load(), 1020);
    EXPECT_EQ(mainWindow.qnhReaderLight.load(), kReaderDataArriving);
    // An unchanged value other than 1013 changes nothing.
    mainWindow.qnhReaderLight.store(kReaderNoData);
    qnhReader.receiveText(R"({"QNH":1020, "x":1})");
    EXPECT_EQ(mainWindow.qnhReaderLight.load(), kReaderNoData);
    // 1013 is published even when it equals the last value, as the next datagram shows.
    qnhReader.receiveText(R"({"QNH":1013})");
    EXPECT_EQ(currentQnh.load(), 1013);
    mainWindow.qnhReaderLight.store(kReaderNoData);
    qnhReader.receiveText(R"({"QNH":1013, "y":2})");
    EXPECT_EQ(mainWindow.qnhReaderLight.load(), kReaderDataArriving);  // published again
    // A strange value keeps the last QNH.
    qnhReader.receiveText(R"({"QNH":900})");
    EXPECT_EQ(currentQnh.load(), 1013);
    // Each log line ends with CR LF.
    EXPECT_EQ(log.text(), "? Strange QNH 900 found in {\"QNH\":900}\r\n");
}

}  // namespace
}  // namespace vorn
