/*
 * Runs the whole program on Windows between a simulator process and a RealTraffic process. start
 * fills the program folder with the chosen liveries and extra files, then launches the simulator
 * on an OS-chosen loopback port. It writes the simulator config and parameters.xml, launches the
 * program, and launches RealTraffic only once the log says the program waits for it. setup_ and
 * linkPort_ are kept so startAgain can relaunch the program and RealTraffic beside the same
 * simulator. The query methods re-read the simulator's journal on every call, so gf_waitUntil can
 * poll them.
 */
#include "support/live_traffic_program_win.h"

#include "core/paths.h"
#include "support/files.h"
#include "support/loopback_win.h"
#include "support/sim_link_fixture.h"

namespace vorn::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr auto kStartTimeout = 20s;
// The program connects to the simulator and waits for RealTraffic.
constexpr auto kConnectTimeout = 60s;
constexpr auto kCloseTimeout = 20s;
constexpr auto kExitTimeout = 20s;

// The quotes keep a traffic file path with spaces as one argument of RealTraffic's command line.
std::string lf_quoted(const fs::path& path) { return "\"" + gf_pathToUtf8(path) + "\""; }

}  // namespace

LiveTrafficSetup endToEndTraffic() {
    // Only the liveries and one traffic file are set; options, settings and extra files stay
    // empty.
    return {sourcePath("tests/aircraft/fixtures/live_matching/LiveriesScanned.xml"),
            {sourcePath("tests/traffic/fixtures/end_to_end/traffic.traj")}};
}

SimObject simObjectOf(const nlohmann::json& entry) {
    // Missing fields read as session 0 and id 0, so every entry still yields a comparable pair.
    return {entry.value("session", 0), entry.value("objectId", uint32_t{0})};
}

void LiveTrafficProgramTest::start(const LiveTrafficSetup& setup) {
    // Kept because startProgramAndRealTraffic reads traffic and realTrafficOptions on every
    // launch, startAgain included.
    setup_ = setup;
    dir = programDir();
    writeFile(dir / "output" / "LiveriesScanned.xml", readFile(setup.liveries));
    // Each extra file's subfolders are created before the file is written below the program
    // folder.
    for (const auto& [path, content] : setup.files) {
        fs::create_directories((dir / path).parent_path());
        writeFile(dir / path, content);
    }
    jar = realTrafficJar();
    fs::create_directories(jar.parent_path());
    // TearDown deletes this file again; jar is set here, so a test that never got this far removes
    // nothing.
    writeFile(jar, "stand-in");
    // The simulator gets its own fresh folder named after the program folder, no pipe and an
    // OS-chosen IPv4 port.
    sim = std::make_unique<StandIn>(freshDir(dir.filename().string() + "_sim"),
                                    "--pipe none --tcp4 0 " + setup.simOptions);
    ASSERT_TRUE(sim->ready());
    // The config carries the port the simulator actually bound, not a fixed one.
    writeSimConnectCfg(dir, sim->tcp4Port());
    // RealTraffic's link port is chosen before the program starts; 0 means none was found, and the
    // test stops.
    linkPort_ = freeTcpPort();
    ASSERT_NE(linkPort_, 0);
    auto settings = setup.settings;
    // The three required entries go ahead of the setup's own entries.
    settings.insert(settings.begin(), {{"SIM_INSTALL_PATH", gf_pathToUtf8(dir)},
                                       {"PORT_NUMBER", std::to_string(linkPort_)},
                                       {"LOG", "true"}});
    writeProgramSettings(settings);
    ASSERT_NO_FATAL_FAILURE(startProgramAndRealTraffic());
}

void LiveTrafficProgramTest::startAgain() {
    // Both are destroyed before the new pair is launched in the same folder.
    program.reset();
    realTraffic.reset();
    ASSERT_NO_FATAL_FAILURE(startProgramAndRealTraffic());
}

void LiveTrafficProgramTest::startProgramAndRealTraffic() {
    program = std::make_unique<RunningProgram>(hookedProgramExe(), dir);
    // closeProgram posts to this handle; a null handle after kStartTimeout fails the test.
    window = program->waitWindow(L"Corvane_P3D", kStartTimeout);
    ASSERT_NE(window, nullptr);
    // RealTraffic's stand-in plays from its start: it starts once the program
    // waits for it, so the readers miss little of the traffic.
    ASSERT_TRUE(waitForLogWith(dir, "Waiting for RealTraffic to connect", kConnectTimeout)) << log();
    // RealTraffic connects to the same port that was written as PORT_NUMBER.
    std::string args = "--tcp-port " + std::to_string(linkPort_) + " --reply professional --shift-to-now";
    if (!setup_.realTrafficOptions.empty()) args += " " + setup_.realTrafficOptions;
    for (const fs::path& file : setup_.traffic) args += " " + lf_quoted(file);
    realTraffic = std::make_unique<StandIn>(
        realTrafficStandInExe(), freshDir(dir.filename().string() + "_realtraffic" + std::to_string(++runs_)), args);
    ASSERT_TRUE(realTraffic->ready());
}

void LiveTrafficProgramTest::TearDown() {
    program.reset();
    realTraffic.reset();
    sim.reset();
    std::error_code ec;
    // Removal errors are swallowed through ec.
    if (!jar.empty()) fs::remove(jar, ec);
    // The next program in this prefix listens on its usual port again.
    fs::remove(programDataFolder() / "parameters.xml", ec);
}

void LiveTrafficProgramTest::closeProgram() {
    // PostMessageW returns at once, so the log line is what confirms that the close was handled.
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(waitForLogWith(dir, "Exiting: USER CLOSED SIM", kCloseTimeout)) << log();
    EXPECT_EQ(program->waitExit(kExitTimeout), std::optional<DWORD>(0));
    ASSERT_TRUE(waitForLinksClosed());
}

bool LiveTrafficProgramTest::waitForLinksClosed() const {
    return gf_waitUntil(
        [&] {
            // A session is open when it has a connected event and no closed one. For example,
            // connected 1 and 2 with closed 1 leaves {2}, so polling goes on.
            std::set<int> open;
            for (const auto& e : simEvents("connected")) open.insert(e.value("session", 0));
            for (const auto& e : simEvents("closed")) open.erase(e.value("session", 0));
            return open.empty();
        },
        kCloseTimeout);
}

std::string LiveTrafficProgramTest::log() const {
    try {
        return readFile(dir / "Log.txt");
    } catch (const std::exception&) {
        return {};
    }
}

std::vector<nlohmann::json> LiveTrafficProgramTest::simEvents(const std::string& event) const {
    std::vector<nlohmann::json> out;
    // The journal is narrowed by the quoted name, then each entry's event field must match
    // exactly, which drops hits in other fields.
    for (auto& e : sim->journal("\"" + event + "\""))
        if (e.value("event", "") == event) out.push_back(std::move(e));
    return out;
}

std::map<std::string, nlohmann::json> LiveTrafficProgramTest::created() const {
    std::map<std::string, nlohmann::json> out;
    for (auto& e : simEvents("created")) {
        const std::string callsign = e.value("atcId", "");
        // A later creation with the same callsign overwrites the earlier one; entries without
        // atcId share the empty key.
        out[callsign] = std::move(e);
    }
    return out;
}

std::set<SimObject> LiveTrafficProgramTest::removed() const {
    std::set<SimObject> out;
    for (const auto& e : simEvents("removed")) out.insert(simObjectOf(e));
    return out;
}

std::set<SimObject> LiveTrafficProgramTest::objectsLeft() const {
    std::set<SimObject> left;
    for (const auto& e : simEvents("created")) left.insert(simObjectOf(e));
    // A removal with no matching creation changes nothing.
    for (const SimObject& gone : removed()) left.erase(gone);
    return left;
}

std::set<SimObject> LiveTrafficProgramTest::withFlightPlan() const {
    std::set<SimObject> out;
    for (const auto& e : sim->journal("AISetAircraftFlightPlan"))
        if (e.value("function", "") == "AISetAircraftFlightPlan")
            out.insert({e.value("session", 0), e["fields"].value("objectId", uint32_t{0})});
    return out;
}

std::vector<double> LiveTrafficProgramTest::altitudes(const SimObject& object) const {
    std::vector<double> out;
    for (const auto& e : simEvents("moved"))
        if (simObjectOf(e) == object) out.push_back(e.value("altitude", 0.0));
    return out;
}

std::map<std::string, SimObject> LiveTrafficProgramTest::waitForCreated(const std::set<std::string>& callsigns,
                                                                       std::chrono::milliseconds timeout) const {
    std::map<std::string, SimObject> objects;
    const bool all = gf_waitUntil(
        [&] {
            // Cleared on each poll, so a partial match from an earlier poll does not linger;
            // callsigns not asked for are ignored.
            objects.clear();
            for (const auto& [callsign, entry] : created())
                if (callsigns.count(callsign)) objects[callsign] = simObjectOf(entry);
            return objects.size() == callsigns.size();
        },
        timeout);
    // A partial result is dropped: the caller gets every callsign or none.
    return all ? objects : std::map<std::string, SimObject>{};
}

}  // namespace vorn::test
