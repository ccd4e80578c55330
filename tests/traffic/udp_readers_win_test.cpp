// The real readers under Wine, fed by the RealTraffic stand-in over loopback.
#include <winsock2.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "core/panel/panel_state.h"
#include "core/run_control/exit_reason.h"
#include "core/run_flags.h"
#include "core/utf.h"
#include "core/winsock_use_win.h"
#include "support/files.h"
#include "support/program_win.h"
#include "support/sim_link_fixture.h"
#include "support/traffic_input.h"
#include "traffic/incoming_traffic.h"
#include "traffic/loop_state.h"
#include "traffic/realtraffic_detection.h"
#include "traffic/udp_readers.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;

std::wstring lf_standInExe() {
    return test::winPath(std::filesystem::path(CORVANE_BINARY_DIR) / "tools" / "realtraffic_standin" /
                         "realtraffic_standin.exe");
}

// Waits for the condition, with a generous limit.
bool lf_waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 20s) {
    return test::gf_waitUntil(condition, limit);
}

class UdpReadersWin : public testing::Test {
protected:
    void SetUp() override {
        gf_resetReadersForRestart();
        stopRequested.store(false);
        exitReason.store(ExitReason::NotYetSet);
    }
    void TearDown() override {
        gf_stopReaders();
        gf_waitForReadersToEnd();
        gf_resetReadersForRestart();
        stopRequested.store(false);
        exitReason.store(ExitReason::NotYetSet);
    }
};

TEST_F(UdpReadersWin, StandInTrafficArrivesRepeatsOverrunAndStop) {
    test::TrafficInputScope scope;
    realTrafficDetected.store(false);  // RealTraffic elsewhere: repeats are dropped
    const test::LogMark log;
    gf_startQnhReader(kQnhReaderPort);
    gf_startTrafficReader(kTrafficReaderPort);
    ASSERT_TRUE(lf_waitFor([&] { return log.text().find("Traffic Reader connected") != std::string::npos; }));

    const auto dir = test::freshDir();
    const std::string a = test::datagramWith({{1, "30001"}}), b = test::datagramWith({{1, "30002"}});
    test::writeFile(dir / "input.script", "0\t" + a + "\n0.1\t" + a + "\n0.2\t" + std::string(20000, 'x') + "\n0.3\t" +
                                              b + "\n0.4\t{\"QNH\":1002}\n");
    test::RunningProgram standIn(lf_standInExe(), dir, L"--rate 2 input.script");
    ASSERT_TRUE(standIn.started());
    ASSERT_TRUE(standIn.waitExit(30s).has_value());  // it stops at the end of its input

    std::vector<uint32_t> ids;
    ASSERT_TRUE(lf_waitFor([&] {
        std::lock_guard lock(loopMutex);
        for (; !incomingTraffic.empty(); incomingTraffic.pop_front()) ids.push_back(incomingTraffic.front().id);
        return ids.size() >= 2 && currentQnh.load() == 1002;
    })) << ids.size();
    EXPECT_EQ(ids, (std::vector<uint32_t>{30001, 30002}));  // the repeat was dropped
    EXPECT_EQ(mainWindow.qnh.load(), 1002);
    EXPECT_EQ(trafficReader.datagramCount.load(), 3u);  // the repeat counts, the overrun does not
    EXPECT_NE(log.text().find("buffer overrun: "), std::string::npos);

    gf_stopReaders();
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(lf_waitFor([] { return trafficReader.threadEnded.load() && qnhReader.threadEnded.load(); }));
    const auto took = std::chrono::steady_clock::now() - asked;
    EXPECT_LT(took, 1100ms);
    const std::string text = log.text();
    EXPECT_NE(text.find("Traffic Reader has stopped"), std::string::npos);
    EXPECT_NE(text.find("Traffic Reader disconnected"), std::string::npos);
    EXPECT_NE(text.find("QNH Reader disconnected"), std::string::npos);
    EXPECT_EQ(exitReason.load(), ExitReason::NotYetSet);
}

TEST_F(UdpReadersWin, PortInUseEndsTheReaderWithAReaderError) {
    const test::LogMark log;
    WinsockUse winsock("test");
    SOCKET holder = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = ::htons(kTrafficReaderPort);
    address.sin_addr.s_addr = ::htonl(INADDR_ANY);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    realTrafficDetected.store(false);

    gf_startTrafficReader(kTrafficReaderPort);
    ASSERT_TRUE(lf_waitFor([] { return trafficReader.threadEnded.load(); }));
    ::closesocket(holder);
    EXPECT_EQ(exitReason.load(), ExitReason::ReaderError);
    EXPECT_EQ(restartDelaySeconds.load(), 15);
    const std::string text = log.text();
    EXPECT_NE(text.find("bind to stream socket failed, error: 10048 Address already in use"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Traffic Reader disconnected"), std::string::npos);
    // Winsock stays started for the other owner.
    EXPECT_EQ(WinsockUse::ownerCount(), 1);
}

}  // namespace
}  // namespace vorn
