// Live traffic through the whole program: RealTraffic's stand-in plays an
// overflight, an arrival and a departure around the simulator stand-in's user
// aircraft; the simulator's journal shows each aircraft created under its
// callsign with a livery title and a flight plan, moved along its track, and
// removed after it leaves the range; closing the program leaves no object of
// ours in the simulator.
#include <windows.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/paths.h"
#include "core/utf.h"
#include "support/files.h"
#include "support/loopback_win.h"
#include "support/program_win.h"
#include "support/sim_link_fixture.h"
#include "support/standin_win.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::RunningProgram;
using test::StandIn;

constexpr auto kStartTimeout = 20s;
// Start-up, RealTraffic's handshake, 30 s until a report is played, one
// creation every half second.
constexpr auto kCreationTimeout = 180s;
// The longest flight leaves the 10 nm range about four minutes after it starts.
constexpr auto kRemovalTimeout = 360s;
constexpr auto kStepTimeout = 20s;
constexpr auto kExitTimeout = 20s;

const std::string kOverflight = "KLM57", kArrival = "DLH4AB", kDeparture = "EZY21";
const std::map<std::string, std::string> kTitles{{kOverflight, "Boeing 737-800 KLM"},
                                                 {kArrival, "Airbus A320 Lufthansa"},
                                                 {kDeparture, "Airbus A320 easyJet"}};

std::string lf_quoted(const fs::path& unixPath) { return "\"" + gf_utf16ToUtf8(test::winPath(unixPath)) + "\""; }

fs::path lf_sourceFile(const fs::path& relative) { return fs::path(CORVANE_SOURCE_DIR) / relative; }

class LiveTrafficGuiTest : public testing::Test {
protected:
    void SetUp() override {
        dir = test::programDir();
        test::writeFile(dir / "output" / "LiveriesScanned.xml",
                        test::readFile(test::winPath(
                            lf_sourceFile("tests/aircraft/fixtures/live_matching/LiveriesScanned.xml"))));
        jar = test::realTrafficJar();
        fs::create_directories(jar.parent_path());
        test::writeFile(jar, "stand-in");
        sim = std::make_unique<StandIn>(test::freshDir("live_traffic_sim"), "--pipe none --tcp4 0");
        ASSERT_TRUE(sim->ready());
        test::writeSimConnectCfg(dir, sim->tcp4Port());
        const uint16_t port = test::freeTcpPort();
        ASSERT_NE(port, 0);
        test::writeProgramSettings(
            {{"SIM_INSTALL_PATH", gf_pathToUtf8(dir)}, {"PORT_NUMBER", std::to_string(port)}, {"LOG", "true"}});
        realTraffic = std::make_unique<StandIn>(
            test::realTrafficStandInExe(), test::freshDir("live_traffic_realtraffic"),
            "--tcp-port " + std::to_string(port) + " --reply professional --shift-to-now " +
                lf_quoted(lf_sourceFile("tests/traffic/fixtures/end_to_end/traffic.traj")));
        ASSERT_TRUE(realTraffic->ready());
        program = std::make_unique<RunningProgram>(test::hookedProgramExe(), dir);
        window = program->waitWindow(L"Corvane_P3D", kStartTimeout);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        program.reset();
        realTraffic.reset();
        sim.reset();
        std::error_code ec;
        fs::remove(jar, ec);
        fs::remove(test::programDataFolder() / "parameters.xml", ec);
    }

    // The objects created so far, by callsign.
    std::map<std::string, nlohmann::json> created() const {
        std::map<std::string, nlohmann::json> out;
        for (const auto& e : sim->journal("\"created\""))
            if (e.value("event", "") == "created") out.emplace(e.value("atcId", ""), e);
        return out;
    }
    size_t createdCount() const {
        size_t n = 0;
        for (const auto& e : sim->journal("\"created\"")) n += e.value("event", "") == "created" ? 1 : 0;
        return n;
    }
    std::set<uint32_t> removed() const {
        std::set<uint32_t> out;
        for (const auto& e : sim->journal("\"removed\""))
            if (e.value("event", "") == "removed") out.insert(e["objectId"].get<uint32_t>());
        return out;
    }
    // The altitudes the simulator received for the object, in order.
    std::vector<double> altitudes(uint32_t objectId) const {
        std::vector<double> out;
        for (const auto& e : sim->journal("\"moved\""))
            if (e.value("event", "") == "moved" && e["objectId"].get<uint32_t>() == objectId)
                out.push_back(e["altitude"].get<double>());
        return out;
    }

    fs::path dir, jar;
    std::unique_ptr<StandIn> sim, realTraffic;
    std::unique_ptr<RunningProgram> program;
    HWND window = nullptr;
};

TEST_F(LiveTrafficGuiTest, AircraftAreCreatedMovedAlongTheirTracksAndRemovedAfterLeavingRange) {
    ASSERT_TRUE(test::gf_waitUntil([&] { return created().size() >= kTitles.size(); }, kCreationTimeout))
        << test::readFile(dir / "Log.txt");
    const auto objects = created();
    std::map<std::string, uint32_t> ids;
    for (const auto& [callsign, title] : kTitles) {
        ASSERT_TRUE(objects.count(callsign)) << callsign;
        EXPECT_EQ(objects.at(callsign).value("title", ""), title) << callsign;
        ids[callsign] = objects.at(callsign)["objectId"].get<uint32_t>();
    }
    // Each one has its flight plan.
    ASSERT_TRUE(test::gf_waitUntil(
        [&] {
            std::set<uint32_t> planned;
            for (const auto& e : sim->journal("AISetAircraftFlightPlan"))
                if (e.value("function", "") == "AISetAircraftFlightPlan")
                    planned.insert(e["fields"]["objectId"].get<uint32_t>());
            for (const auto& [callsign, id] : ids)
                if (!planned.count(id)) return false;
            return true;
        },
        kStepTimeout));

    // All leave the range and are removed.
    ASSERT_TRUE(test::gf_waitUntil(
        [&] {
            const auto gone = removed();
            for (const auto& [callsign, id] : ids)
                if (!gone.count(id)) return false;
            return true;
        },
        kRemovalTimeout))
        << test::readFile(dir / "Log.txt");
    // Moved in many frames; the arrival went down, the departure up, the
    // overflight stayed at its level.
    for (const auto& [callsign, id] : ids) EXPECT_GT(altitudes(id).size(), 100u) << callsign;
    const auto arrival = altitudes(ids[kArrival]), departure = altitudes(ids[kDeparture]),
               overflight = altitudes(ids[kOverflight]);
    ASSERT_FALSE(arrival.empty() || departure.empty() || overflight.empty());
    EXPECT_LT(arrival.back(), arrival.front() - 1000);
    EXPECT_GT(departure.back(), departure.front() + 1000);
    EXPECT_NEAR(overflight.back(), 20000, 200);

    // Closing the program leaves no object of ours in the simulator.
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(test::waitForLogWith(dir, "Exiting: USER CLOSED SIM", kStepTimeout));
    EXPECT_EQ(program->waitExit(kExitTimeout), std::optional<DWORD>(0));
    EXPECT_EQ(createdCount(), removed().size());
}

}  // namespace
}  // namespace vorn
