#include <gtest/gtest.h>

#include "core/panel/panel_state.h"
#include "support/sim_link_fixture.h"
#include "traffic/udp_readers.h"

namespace vorn {
namespace {

TEST(QnhDecode, Table) {
    using Log = QnhVerdict::Log;
    struct Row {
        std::string datagram;
        std::optional<int> qnh;
        Log log;
        std::string text;
    };
    const std::string big = R"({"QNH":4294967297})";
    const std::string negativeBig = R"({"QNH":-4294967297})";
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
    EXPECT_EQ(bad.text.rfind("Exception ", 0), 0u);
    EXPECT_NE(bad.text.find(", in {\"QNH\":"), std::string::npos);
}

TEST(QnhReader, PublishesChangesAndEveryStandardPressure) {
    const test::LogMark log;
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
    qnhReader.receiveText(R"({"QNH":1013})");
    EXPECT_EQ(currentQnh.load(), 1013);
    mainWindow.qnhReaderLight.store(kReaderNoData);
    qnhReader.receiveText(R"({"QNH":1013, "y":2})");
    EXPECT_EQ(mainWindow.qnhReaderLight.load(), kReaderDataArriving);  // published again
    // A strange value keeps the last QNH.
    qnhReader.receiveText(R"({"QNH":900})");
    EXPECT_EQ(currentQnh.load(), 1013);
    EXPECT_EQ(log.text(), "? Strange QNH 900 found in {\"QNH\":900}\r\n");
}

}  // namespace
}  // namespace vorn
