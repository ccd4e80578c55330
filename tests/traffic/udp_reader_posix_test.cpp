// The real receive loop on loopback sockets of this machine: the Traffic
// Reader queues while the worker side drains (run under TSan too).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <utility>
#include <thread>

#include <gtest/gtest.h>

#include "support/sim_link_fixture.h"
#include "support/traffic_input.h"
#include "traffic/incoming_traffic.h"
#include "traffic/loop_state.h"
#include "traffic/udp_readers.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;

// Two distinct ports that nothing uses right now: both stay bound until
// both are known, so the system cannot hand out the same one twice.
std::pair<uint16_t, uint16_t> lf_freePorts() {
    uint16_t ports[2]{};
    int sockets[2]{};
    for (int i = 0; i < 2; ++i) {
        sockets[i] = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(sockets[i], reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        ::getsockname(sockets[i], reinterpret_cast<sockaddr*>(&a), &n);
        ports[i] = ntohs(a.sin_port);
    }
    for (const int s : sockets) ::close(s);
    return {ports[0], ports[1]};
}

void lf_send(uint16_t port, const std::string& datagram) {
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::sendto(s, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::close(s);
}

// Waits for the condition, with a generous limit.
bool lf_waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 20s) {
    return test::gf_waitUntil(condition, limit);
}

TEST(UdpReaders, TrafficReaderQueuesWhileTheWorkerDrainsAndStopsOnItsFlag) {
    test::TrafficInputScope scope;
    const test::LogMark log;
    const auto ports = lf_freePorts();
    const uint16_t trafficPort = ports.first, qnhPort = ports.second;
    gf_resetReadersForRestart();
    gf_startQnhReader(qnhPort);
    gf_startTrafficReader(trafficPort);
    ASSERT_TRUE(lf_waitFor([&] { return log.text().find("Traffic Reader connected") != std::string::npos; }));
    ASSERT_TRUE(lf_waitFor([&] { return log.text().find("QNH Reader connected") != std::string::npos; }));

    // The sender keeps at most kInFlight datagrams ahead of what the worker
    // side has drained, so a slow reader (sanitizers, a loaded machine) never
    // overflows the socket's receive buffer; the reader still queues while
    // the worker drains.
    constexpr uint32_t kReports = 300;
    constexpr uint32_t kInFlight = 40;
    std::atomic<uint32_t> drained{0};
    std::atomic<bool> senderGiveUp{false};
    std::thread sender([&] {
        for (uint32_t i = 0; i < kReports; ++i) {
            if (i >= kInFlight &&
                !lf_waitFor([&] { return senderGiveUp.load() || drained.load() + kInFlight > i; })) break;
            if (senderGiveUp.load()) break;
            lf_send(trafficPort, test::datagramWith({{1, std::to_string(50000 + i)}}));
        }
        lf_send(qnhPort, R"({"QNH":1001})");
    });
    std::set<uint32_t> ids;
    const bool all = lf_waitFor([&] {
        std::lock_guard lock(loopMutex);
        while (!incomingTraffic.empty()) {
            ids.insert(incomingTraffic.front().id);
            incomingTraffic.pop_front();
        }
        drained.store(static_cast<uint32_t>(ids.size()));
        return ids.size() == kReports;
    });
    senderGiveUp.store(true);
    sender.join();
    EXPECT_TRUE(all) << ids.size();
    EXPECT_TRUE(lf_waitFor([] { return currentQnh.load() == 1001; }));

    gf_stopReaders();
    const auto stopAsked = std::chrono::steady_clock::now();
    gf_waitForReadersToEnd();
    EXPECT_LT(std::chrono::steady_clock::now() - stopAsked, 5s);
    EXPECT_TRUE(trafficReader.threadEnded.load() && qnhReader.threadEnded.load());
    const std::string text = log.text();
    const size_t stopped = text.find("Traffic Reader has stopped");
    ASSERT_NE(stopped, std::string::npos);
    EXPECT_NE(text.find("Traffic Reader disconnected", stopped), std::string::npos);
    EXPECT_NE(text.find("QNH Reader has stopped"), std::string::npos);
    gf_resetReadersForRestart();
}

}  // namespace
}  // namespace vorn
