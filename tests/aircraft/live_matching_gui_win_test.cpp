// The livery matching of live traffic in the whole program: RealTraffic's
// stand-in plays aircraft around the simulator stand-in's user aircraft, the
// program reads a small LiveriesScanned.xml and asks the simulator for each
// aircraft under the livery the matching picks. The simulator refuses one
// title: the refusal is shown and that title is never asked for again.
#include <windows.h>

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "core/utf.h"
#include "support/files.h"
#include "support/live_traffic_program_win.h"
#include "support/program_win.h"
#include "support/sim_link_fixture.h"
#include "support/standin_win.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::logLinesWith;
using test::RunningProgram;
using test::waitForLogWith;

constexpr auto kConnectTimeout = 60s;
// Start-up, RealTraffic's handshake, then 30 s until a report is played and
// one creation every half second.
constexpr auto kCreationTimeout = 180s;
constexpr auto kStepTimeout = 20s;
constexpr auto kExitTimeout = 20s;

const std::string kRefusedTitle = "Airbus A320 Lufthansa";
const std::string kRefusedText = "DLH4AB 'Airbus A320 Lufthansa' could not be created by your Sim!";

// The title each callsign must be created under, and the matching step that gives it.
struct Expected {
    std::string title;
    int step;
};
const std::map<std::string, Expected> kFirstTraffic{
    {"SWR12A", {"Boeing 737-800 Swiss HB-JXA", 1}},  // its registration
    {"DLH4AB", {"Airbus A320 Lufthansa", 2}},        // its airline and type (refused)
    {"KLM57", {"Boeing 737-800 KLM", 3}},            // its airline and an alike type
    {"BAW75", {"Boeing 777-300ER House", 4}},        // its type without an airline
    {"HBTST", {"Cessna 172 Generic", 4}},            // a private aircraft
    {"EXS5", {"Citation Excel NetJets", 5}},         // any airline's livery of a business jet's type
};

fs::path lf_fixture(const char* name) {
    return fs::path(CORVANE_SOURCE_DIR) / "tests" / "aircraft" / "fixtures" / "live_matching" / name;
}

std::string lf_quoted(const fs::path& unixPath) { return "\"" + gf_utf16ToUtf8(test::winPath(unixPath)) + "\""; }

#define ASSERT_LOG_WITH(dir, fragment, timeout) \
    ASSERT_TRUE(waitForLogWith(dir, fragment, timeout)) << test::readFile((dir) / "Log.txt")

class LiveMatchingGuiTest : public test::LiveTrafficProgramTest {
protected:
    void SetUp() override {
        test::LiveTrafficSetup setup(test::sourcePath("tests/aircraft/fixtures/live_matching/LiveriesScanned.xml"),
                                     {test::sourcePath("tests/aircraft/fixtures/live_matching/traffic.traj")});
        setup.settings = {{"AUTO_RANGE", "false"}};
        ASSERT_NO_FATAL_FAILURE(start(setup));
    }
    void TearDown() override {
        laterTraffic.reset();
        LiveTrafficProgramTest::TearDown();
    }

    // The creation requests the simulator stand-in received: callsign and title, in order.
    std::vector<std::pair<std::string, std::string>> creations() const {
        std::vector<std::pair<std::string, std::string>> list;
        for (const auto& e : sim->journal("AICreateNonATCAircraft")) {
            if (e.value("function", "") != "AICreateNonATCAircraft") continue;
            list.emplace_back(e["fields"].value("tailNumber", ""), e["fields"].value("containerTitle", ""));
        }
        return list;
    }
    bool createdAll(const std::set<std::string>& callsigns) const {
        std::set<std::string> seen;
        for (const auto& [callsign, title] : creations()) seen.insert(callsign);
        for (const std::string& callsign : callsigns)
            if (seen.count(callsign) == 0) return false;
        return true;
    }
    std::string statusLine() {
        const size_t before = logLinesWith(dir, "Test: status line ").size();
        PostMessageW(window, test::kMsgTestLogStatusLine, 0, 0);
        test::gf_waitUntil([&] { return logLinesWith(dir, "Test: status line ").size() > before; }, 5s);
        const auto lines = logLinesWith(dir, "Test: status line ");
        return lines.size() > before ? lines.back() : "";
    }

    std::unique_ptr<RunningProgram> laterTraffic;
};

TEST_F(LiveMatchingGuiTest, AircraftAreCreatedUnderTheirMatchedTitlesAndARefusedTitleIsNeverAskedForAgain) {
    ASSERT_TRUE(sim->waitForJournal([](const nlohmann::json& e) { return e.value("function", "") == "Open"; },
                                    kConnectTimeout));
    ASSERT_EQ(sim->control("refusecreate " + kRefusedTitle), "ok");
    ASSERT_LOG_WITH(dir, "10 liveries read from output\\LiveriesScanned.xml", kStepTimeout);

    std::set<std::string> first;
    for (const auto& [callsign, expected] : kFirstTraffic) first.insert(callsign);
    ASSERT_TRUE(test::gf_waitUntil([&] { return createdAll(first); }, kCreationTimeout))
        << test::readFile(dir / "Log.txt");
    ASSERT_LOG_WITH(dir, kRefusedText, kStepTimeout);
    EXPECT_EQ(statusLine(), "Test: status line " + kRefusedText);

    // Another aircraft of the refused airline and type, and one four seconds
    // behind it: once the second is created, the first has been matched.
    laterTraffic = std::make_unique<RunningProgram>(
        test::realTrafficStandInExe(), test::freshDir("live_matching_later"),
        gf_utf8ToUtf16("--shift-to-now --parent-pid " + std::to_string(GetCurrentProcessId()) + " " +
                       lf_quoted(lf_fixture("later_traffic.traj"))));
    ASSERT_TRUE(laterTraffic->started());
    ASSERT_TRUE(test::gf_waitUntil([&] { return createdAll({"EZY21"}); }, kCreationTimeout))
        << test::readFile(dir / "Log.txt");

    std::map<std::string, std::string> titles;
    int refusedRequests = 0;
    for (const auto& [callsign, title] : creations()) {
        EXPECT_TRUE(titles.emplace(callsign, title).second) << callsign << " asked for twice";
        refusedRequests += title == kRefusedTitle ? 1 : 0;
    }
    for (const auto& [callsign, expected] : kFirstTraffic) {
        EXPECT_EQ(titles[callsign], expected.title) << callsign;
        // The matching's line: the aircraft's text, the step, the title.
        bool logged = false;
        for (const std::string& line : logLinesWith(dir, fmt::format(" ={}= {}", expected.step, expected.title)))
            logged |= line.rfind("          " + callsign + " ", 0) == 0;
        EXPECT_TRUE(logged) << callsign << "\n" << test::readFile(dir / "Log.txt");
    }
    EXPECT_EQ(titles["EZY21"], "Airbus A320 easyJet");
    EXPECT_EQ(titles.count("DLH7CD"), 0u);
    EXPECT_EQ(refusedRequests, 1);
    EXPECT_EQ(test::countLogLines(dir, kRefusedText), 1);
    // The simulator holds every aircraft it created, and only those.
    const std::string objects = sim->control("objects");
    ASSERT_EQ(objects.rfind("ok ", 0), 0u) << objects;
    std::set<std::string> inSim;
    for (const auto& o : nlohmann::json::parse(objects.substr(3))) inSim.insert(o.value("atcId", ""));
    EXPECT_EQ(inSim, (std::set<std::string>{"SWR12A", "KLM57", "BAW75", "HBTST", "EXS5", "EZY21"}));

    // At the end of the run: the matches by step (the refused title counted
    // once, when it was matched), the refused kind, and the aircraft left
    // without a livery.
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_LOG_WITH(dir, "Exiting: USER CLOSED SIM", kStepTimeout);
    EXPECT_EQ(program->waitExit(kExitTimeout), std::optional<DWORD>(0));
    const auto lines = test::splitLines(test::readFile(dir / "Log.txt"));
    const auto steps = std::find(lines.begin(), lines.end(), "Matches at step: ");
    ASSERT_GE(std::distance(steps, lines.end()), 7) << test::readFile(dir / "Log.txt");
    EXPECT_EQ(std::vector<std::string>(steps + 1, steps + 7),
              (std::vector<std::string>{"  1: 1", "  2: 2", "  3: 1", "  4: 2", "  5: 1", "  6: 0"}));
    const auto refusedKinds = std::find(lines.begin(), lines.end(), "Could not be created by P3D:");
    ASSERT_NE(refusedKinds, lines.end()) << test::readFile(dir / "Log.txt");
    ASSERT_NE(refusedKinds + 1, lines.end());
    EXPECT_EQ(*(refusedKinds + 1), "  A320 DLH");
    EXPECT_EQ(test::countLogLines(dir, "No match found for:"), 1) << test::readFile(dir / "Log.txt");
    EXPECT_EQ(test::countLogLines(dir, "DLH A320 D-AIZC"), 1);
}

}  // namespace
}  // namespace vorn
