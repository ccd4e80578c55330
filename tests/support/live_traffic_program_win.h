#pragma once
// The whole program under test between both stand-ins (Windows build only):
// the simulator stand-in on a loopback TCP port, RealTraffic's stand-in as its
// TCP client playing traffic to the program's UDP readers, and the hooked
// program with a LiveriesScanned.xml of the test's choice. The simulator's
// journal tells what the program did to its AI objects.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/program_win.h"
#include "support/standin_win.h"

namespace vorn::test {

using namespace std::chrono_literals;

// Start-up, RealTraffic's handshake, 30 s until a report is played, one
// creation every half second.
inline constexpr auto kLiveCreationTimeout = 180s;
// One step the program takes at once (a log line, a removal, a flight plan).
inline constexpr auto kLiveStepTimeout = 20s;

struct LiveTrafficSetup {
    LiveTrafficSetup() = default;
    LiveTrafficSetup(std::filesystem::path liveriesFile, std::vector<std::filesystem::path> trafficFiles)
        : liveries(std::move(liveriesFile)), traffic(std::move(trafficFiles)) {}

    // The installed liveries (output\LiveriesScanned.xml), a file as the test sees it.
    std::filesystem::path liveries;
    // What RealTraffic's stand-in plays: traffic scripts or trajectory descriptions.
    std::vector<std::filesystem::path> traffic;
    // More options of RealTraffic's stand-in (for example "--start 540").
    std::string realTrafficOptions;
    // More options of the simulator stand-in (for example "--user LAT,LON,ALT").
    std::string simOptions;
    // More entries of the program's parameters.xml.
    std::vector<std::pair<std::string, std::string>> settings;
    // More files of the program folder: path below it, content.
    std::vector<std::pair<std::string, std::string>> files;
};

// The end-to-end traffic: an overflight (KLM57), an arrival (DLH4AB) and a
// departure (EZY21) around the stand-in's user aircraft at Zurich, with
// liveries for each.
LiveTrafficSetup endToEndTraffic();

// An AI object of the simulator stand-in: its client's session and its id
// (each session counts its own ids).
using SimObject = std::pair<int, uint32_t>;
SimObject simObjectOf(const nlohmann::json& journalEntry);

class LiveTrafficProgramTest : public testing::Test {
protected:
    // Starts the simulator stand-in, RealTraffic's stand-in and the program
    // (call it under ASSERT_NO_FATAL_FAILURE).
    void start(const LiveTrafficSetup& setup);
    // Starts RealTraffic's stand-in and the program again beside the same
    // simulator stand-in, after the program ended.
    void startAgain();
    void TearDown() override;

    // Closes the window: the run ends as the user closed it, the program exits
    // with 0 and its simulator link is closed.
    void closeProgram();
    // Waits until the simulator stand-in saw every client's link close (and
    // so removed what the client left, as the simulator does).
    bool waitForLinksClosed() const;
    // The program's Log.txt.
    std::string log() const;

    // The simulator journal's entries of one world event ("created", "moved", "removed").
    std::vector<nlohmann::json> simEvents(const std::string& event) const;
    // The objects created so far, by callsign (the latest of each).
    std::map<std::string, nlohmann::json> created() const;
    size_t createdCount() const { return simEvents("created").size(); }
    // The objects removed so far.
    std::set<SimObject> removed() const;
    // The objects the simulator holds for the program: created and not removed.
    std::set<SimObject> objectsLeft() const;
    // The objects that received a flight plan.
    std::set<SimObject> withFlightPlan() const;
    // The altitudes the simulator received for the object, in order.
    std::vector<double> altitudes(const SimObject& object) const;
    // Waits until every callsign has an object; the objects by callsign (empty on the time-out).
    std::map<std::string, SimObject> waitForCreated(const std::set<std::string>& callsigns,
                                                    std::chrono::milliseconds timeout) const;

    std::filesystem::path dir, jar;
    std::unique_ptr<StandIn> sim, realTraffic;
    std::unique_ptr<RunningProgram> program;
    HWND window = nullptr;

private:
    void startProgramAndRealTraffic();

    LiveTrafficSetup setup_;
    uint16_t linkPort_ = 0;
    int runs_ = 0;
};

}  // namespace vorn::test
