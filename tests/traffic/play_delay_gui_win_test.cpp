// The play delay through the whole program on a busy machine: a cruising
// airliner of the recorded overflights (the shared replay fixtures) is placed
// on its reported track 30 s behind its reports, while the test keeps every
// core busy and the simulator stand-in drains its link slowly. Both stand-ins journal the system clock: RealTraffic's stand-in
// each datagram as it goes out, the simulator stand-in each position it was
// given. The lag that lays the placed positions best onto the reported track
// is the play delay. The program writes its loop timing log meanwhile, and
// the test shows it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/loop_timing.h"
#include "support/files.h"
#include "support/live_traffic_program_win.h"
#include "support/sim_link_fixture.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;

// Start-up, RealTraffic's handshake, 30 s until a report is played.
constexpr auto kCreationTimeout = 240s;
// Steady flight placed after its creation, and the time allowed for it.
constexpr double kSteadySeconds = 120;
constexpr auto kSteadyTimeout = 300s;
// Placed positions of the first seconds after the creation are left out.
constexpr double kSettleSeconds = 10;
// The lags tried (s) and their step.
constexpr double kShortestLag = 15, kLongestLag = 60, kLagStep = 0.1;
// The play delay, and how far the best lag may lie from it (s).
constexpr double kLowestLag = 28, kHighestLag = 36;
// At the best lag the placed positions lie this close to the track (NM).
constexpr double kOnTrackNm = 0.2;
// The load the test makes ends by itself after this at the latest.
constexpr auto kLoadLimit = 8min;
constexpr double kNmPerDegree = 60.0;
constexpr double kRadPerDegree = 3.14159265358979323846 / 180.0;

struct Fix {
    double unix, lat, lon;
};

// Every core busy until stopped or kLoadLimit passed.
class CpuLoad {
public:
    CpuLoad() {
        const auto until = std::chrono::steady_clock::now() + kLoadLimit;
        const unsigned count = std::max(2u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < count; ++i)
            threads_.emplace_back([this, until] {
                volatile uint64_t spin = 0;
                while (!stop_.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < until)
                    for (int k = 0; k < 100000; ++k) spin = spin + 1;
            });
    }
    ~CpuLoad() {
        stop_ = true;
        for (std::thread& t : threads_) t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

double lf_distanceNm(double lat1, double lon1, double lat2, double lon2) {
    const double dy = (lat2 - lat1) * kNmPerDegree;
    const double dx = (lon2 - lon1) * kNmPerDegree * std::cos((lat1 + lat2) / 2 * kRadPerDegree);
    return std::hypot(dx, dy);
}

// Where the reports put the aircraft at a time, between two reports.
std::optional<Fix> lf_reportedAt(const std::vector<Fix>& reports, double unix) {
    const auto after = std::lower_bound(reports.begin(), reports.end(), unix,
                                        [](const Fix& f, double t) { return f.unix < t; });
    if (after == reports.begin() || after == reports.end()) return std::nullopt;
    const Fix& a = *(after - 1);
    const Fix& b = *after;
    const double k = (unix - a.unix) / (b.unix - a.unix);
    return Fix{unix, a.lat + k * (b.lat - a.lat), a.lon + k * (b.lon - a.lon)};
}

struct Lag {
    double seconds = 0, meanNm = 1e9;
    size_t samples = 0;
};

// The lag that lays the placed positions best onto the reported track.
Lag lf_bestLag(const std::vector<Fix>& reports, const std::vector<Fix>& placed) {
    Lag best;
    for (double lag = kShortestLag; lag <= kLongestLag; lag += kLagStep) {
        double sum = 0;
        size_t n = 0;
        for (const Fix& p : placed) {
            const auto r = lf_reportedAt(reports, p.unix - lag);
            if (!r) continue;
            sum += lf_distanceNm(p.lat, p.lon, r->lat, r->lon);
            ++n;
        }
        if (n > 0 && sum / n < best.meanNm) best = {lag, sum / n, n};
    }
    return best;
}

class PlayDelayGuiTest : public test::LiveTrafficProgramTest {
protected:
    void SetUp() override {
        LiveTrafficProgramTest::SetUp();
        // The program writes a loop timing line every 30 s.
        SetEnvironmentVariableA(kLoopTimingVariable, "30");
    }
    void TearDown() override {
        LiveTrafficProgramTest::TearDown();
        SetEnvironmentVariableA(kLoopTimingVariable, nullptr);
    }

    // Plays the steady part of EZY24DP's cruise beside the user aircraft with
    // the simulator stand-in's extra options, every core busy, and checks the
    // lag of the placed positions behind the reports.
    void checkPlayDelay(const std::string& simOptions) {
        const char* callsign = "EZY24DP";
        test::LiveTrafficSetup setup{test::sourcePath("tests/traffic/fixtures/replay/LiveriesScanned.xml"),
                                     {test::sharedPath("fixtures/replay/lsas_overflights_cruise.script")}};
        // From its second 420 it flies straight north-west at FL340 and 460 kt,
        // past the user aircraft on the ground near its track.
        setup.realTrafficOptions = "--start 420";
        setup.simOptions = "--user 46.93,9.44,1500 " + simOptions;
        setup.settings = {{"AUTO_RANGE", "false"}, {"RANGE", "40"}};
        const CpuLoad load;
        ASSERT_NO_FATAL_FAILURE(start(setup));
        const auto objects = waitForCreated({callsign}, kCreationTimeout);
        ASSERT_EQ(objects.size(), 1u) << log();
        const test::SimObject object = objects.begin()->second;
        const auto placedFixes = [&] {
            std::vector<Fix> placed;
            for (const auto& e : simEvents("moved"))
                if (test::simObjectOf(e) == object)
                    placed.push_back({e.value("unix", 0.0), e.value("latitude", 0.0), e.value("longitude", 0.0)});
            return placed;
        };
        ASSERT_TRUE(test::gf_waitUntil(
            [&] {
                const auto placed = placedFixes();
                return placed.size() > 1 && placed.back().unix - placed.front().unix >= kSteadySeconds;
            },
            kSteadyTimeout))
            << log();
        std::vector<Fix> reports;
        for (const auto& e : realTraffic->journal(std::string(",") + callsign + ",")) {
            std::vector<std::string> fields;
            std::stringstream datagram(e.value("datagram", ""));
            for (std::string field; std::getline(datagram, field, ',');) fields.push_back(field);
            ASSERT_GT(fields.size(), 3u);
            reports.push_back({e.value("unix", 0.0), std::stod(fields[2]), std::stod(fields[3])});
        }
        std::vector<Fix> placed = placedFixes();
        ASSERT_FALSE(placed.empty());
        const double settled = placed.front().unix + kSettleSeconds;
        std::erase_if(placed, [&](const Fix& p) { return p.unix < settled; });
        const Lag lag = lf_bestLag(reports, placed);
        std::string timing;
        std::istringstream lines(log());
        for (std::string line; std::getline(lines, line);)
            if (line.find("Loop timing") != std::string::npos) timing += line + "\n";
        std::printf("best lag %.1f s: %.3f NM from the track on average over %zu positions\n%s", lag.seconds,
                    lag.meanNm, lag.samples, timing.c_str());
        EXPECT_GE(lag.seconds, kLowestLag) << timing;
        EXPECT_LE(lag.seconds, kHighestLag) << timing;
        EXPECT_LT(lag.meanNm, kOnTrackNm);
        EXPECT_FALSE(timing.empty()) << "no loop timing in the log";
        closeProgram();
    }
};

TEST_F(PlayDelayGuiTest, OnABusyMachineBesideASlowSimulatorAReportIsPlayedThirtySecondsAfterItArrived) {
    // Some 12 KB of positions a second reach the simulator stand-in, which
    // reads 20 KB a second, 2 KB at a time.
    checkPlayDelay("--read-rate 20000");
}

}  // namespace
}  // namespace vorn
