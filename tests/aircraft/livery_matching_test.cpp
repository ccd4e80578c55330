/*
 * Tests gf_matchLiveryLiveAc's matching steps and depth gates on a fixed set of liveries and the
 * sample database. For each case the test builds an aircraft and matches it. It then checks the
 * title, that exactly the case's step was counted in matchStepCounts, the single log line in the
 * form "text =step= title", and the fsltlLivery flag. The parameterised test runs all cases with
 * RANDOM on and off. Further tests cover titles refused through uncreatableTitles, the LOG setting
 * off, and requested and refused titles across a rebuild of the livery tables.
 */
#include "aircraft/livery_matching.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "aircraft/aircraft_data.h"
#include "aircraft/aircraft_database.h"
#include "aircraft/liveries.h"
#include "aircraft/livery_data.h"
#include "aircraft/livery_tables.h"
#include "aircraft/matching_bookkeeping.h"
#include "core/random.h"
#include "core/settings.h"
#include "support/dbase_sample.h"
#include "support/files.h"
#include "support/livery_records.h"
#include "support/settings_file.h"

namespace vorn {
namespace {


// The installed liveries of the tests (airline, type, title, cargo). The
// sample database knows the types' size categories, the group A320, B737,
// B738 and the registration D-AIBL (DLH, operator Lufthansa).
const std::vector<LiveryData> kLiveries{
    {"DLH", "A320", "Lufthansa A320 1", {}, 1, false},
    {"DLH", "A320", "Lufthansa A320 2", {}, 1, false},
    {"DLH", "A320", "Lufthansa A320 Retro", {}, 1, false},
    {"DLH", "B738", "Lufthansa B738 FSLTL_", {}, 1, false},
    {"BAW", "B738", "British Airways B738", {}, 1, false},
    {"KLM", "B744", "KLM B744 Special", {}, 1, false},
    {"KLM", "B744", "KLM B744 Jubilee", {}, 1, false},
    {"UPS", "B744", "UPS B744 passenger", {}, 1, false},
    {"FDX", "B763", "FedEx B763", {}, 1, true},
    {"ZZZ", "A320", "Airbus A320 house", {}, 1, false},
    {"ZZZ", "B744", "Boeing B744 house", {}, 1, false},
    {"ZZZ", "GLF5", "Gulfstream GLF5 house", {}, 1, false},
    {"PVT", "C152", "Cessna C152 FSLTL club", {}, 1, false},
    {"PVT", "C152", "Cessna C152 cargo", {}, 1, true},
    {"PVT", "C172", "Cessna C172 club", {}, 1, false},
    {"PVT", "C172", "Cessna C172 cargo", {}, 1, true},
    {"EZY", "C56X", "Citation C56X", {}, 1, false},
};

// One matching case. step is the 1-based step expected to be counted, and 0 when nothing matches.
struct Case {
    const char* what;
    int depth;
    const char* airline;
    const char* type;
    const char* registration;
    bool cargo;
    std::set<std::string> titles;  // empty: no match; the first is RANDOM off's
    int step;
};

// Every row of the steps and their gates.
const std::vector<Case> kCases{
    {"registration wins over the airline", 1, "DLH", "A320", "D-AIRX", false, {"Lufthansa A320 Retro"}, 1},
    {"registration at every depth", 4, "DLH", "A320", "D-AIRX", false, {"Lufthansa A320 Retro"}, 1},
    {"depth 1 without registration", 1, "DLH", "A320", "", false, {}, 0},
    {"depth 1, unknown registration", 1, "DLH", "A320", "D-ABCD", false, {}, 0},
    {"PVT takes ZZZ early at depth 2", 2, "PVT", "A320", "", false, {"Airbus A320 house"}, 4},
    {"own airline and type, not the special one", 2, "DLH", "A320", "", false,
     {"Lufthansa A320 1", "Lufthansa A320 2"}, 2},
    {"dbase regcode airline with the type", 2, "EWG", "A320", "DAIBL", false,
     {"Lufthansa A320 1", "Lufthansa A320 2"}, 2},
    {"cargo aircraft takes passenger liveries of its airline", 2, "UPS", "B744", "", true,
     {"UPS B744 passenger"}, 2},
    {"passenger aircraft never takes a cargo livery", 4, "FDX", "B763", "", false, {}, 0},
    {"cargo aircraft takes its cargo livery", 2, "FDX", "B763", "", true, {"FedEx B763"}, 2},
    {"every candidate special: still one", 2, "KLM", "B744", "", false, {"KLM B744 Jubilee", "KLM B744 Special"}, 2},
    {"FSLTL_ sets the flag", 2, "DLH", "B738", "", false, {"Lufthansa B738 FSLTL_"}, 2},
    {"FSLTL without underscore leaves it clear", 2, "PVT", "C152", "", false, {"Cessna C152 FSLTL club"}, 2},
    {"alike type needs depth 3", 2, "BAW", "A320", "", false, {}, 0},
    {"alike type of the own airline", 3, "BAW", "A320", "", false, {"British Airways B738"}, 3},
    {"alike type of the dbase regcode airline", 3, "EWG", "B737", "DAIBL", false,
     {"Lufthansa A320 1", "Lufthansa A320 2", "Lufthansa B738 FSLTL_"}, 3},
    {"Heavy stays unmatched at depth 3", 3, "SWR", "B744", "", false, {}, 0},
    {"Heavy takes ZZZ at depth 4", 4, "SWR", "B744", "", false, {"Boeing B744 house"}, 4},
    {"Large without own livery at depth 3", 3, "SWR", "A320", "", false, {}, 0},
    {"Buzjet takes ZZZ at depth 3", 3, "SWR", "GLF5", "", false, {"Gulfstream GLF5 house"}, 4},
    {"Buzjet of PVT: no ZZZ at depth 3, any airline", 3, "PVT", "C56X", "", false, {"Citation C56X"}, 5},
    {"Light type with any airline", 3, "SWR", "C172", "", false, {"Cessna C172 club"}, 5},
    {"cargo Light type: cargo liveries only at step 5", 3, "EZY", "C172", "", true, {"Cessna C172 cargo"}, 5},
    {"Light type without liveries takes a Light model", 3, "EZY", "PA28", "", false,
     {"Cessna C152 FSLTL club", "Cessna C172 club"}, 6},
    {"cargo Light type without liveries: cargo liveries only", 3, "EZY", "PA28", "", true,
     {"Cessna C152 cargo", "Cessna C172 cargo"}, 6},
    {"Light type needs depth 3 for any airline", 2, "SWR", "C172", "", false, {}, 0},
    {"no airline, no registration at depth 2", 2, "", "A320", "", false, {}, 0},
};

// The bool parameter is the RANDOM setting for the StepsAndGates run.
class LiveryMatchingTest : public test::SettingsFileTest, public testing::WithParamInterface<bool> {
protected:
    // The sample database is read once for the suite; every test rebuilds only the livery tables.
    static void SetUpTestSuite() { test::readSampleDatabase("matching_dbase"); }

    // Clears the step counts and the refused titles that an earlier test may have left behind.
    void SetUp() override {
        SettingsFileTest::SetUp();
        build(kLiveries);
        matchStepCounts.fill(0);
        uncreatableTitles.clear();
    }
    void TearDown() override {
        gf_clearLiveryTables();
        uncreatableTitles.clear();
        SettingsFileTest::TearDown();
    }

    // The livery tables from the records (the special livery D-AIRX is
    // reached by registration only), then the similar-type tables.
    static void build(std::vector<LiveryData> liveries) {
        test::buildLiveryTables(std::move(liveries));
        // The title views are looked up in the freshly built tables, so this must follow
        // buildLiveryTables.
        for (const char* special : {"Lufthansa A320 Retro", "KLM B744 Special", "KLM B744 Jubilee"})
            specialTitles.push_back(lf_findTitleView(special));
        regcodeTitles.emplace("D-AIRX", lf_findTitleView("Lufthansa A320 Retro"));
        // Set before gf_buildSimilarModels, which is run after the livery tables are complete.
        lightModels = {"C152", "C172"};
        gf_buildSimilarModels();
    }

    static AircraftData aircraft(const Case& c) {
        AircraftData a;
        a.airline = c.airline;
        a.type = c.type;
        a.registration = c.registration;
        a.callsign = "TST123";
        a.cargo = c.cargo;
        // The size category comes from the sample database and decides which depth each case
        // needs.
        a.sizeCategory = static_cast<uint32_t>(gf_getTypeCategory(c.type));
        return a;
    }
};

TEST_P(LiveryMatchingTest, StepsAndGates) {
    const bool random = GetParam();
    RANDOM.value = random;
    // A fixed seed keeps the RANDOM-on choices the same from run to run.
    gf_seedRandom(20261212);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        MATCHING_DEPTH.value = c.depth;
        AircraftData a = aircraft(c);
        matchStepCounts.fill(0);
        markLog();
        gf_matchLiveryLiveAc(a);
        // No match leaves the title empty, counts no step and writes no log line.
        if (c.titles.empty()) {
            EXPECT_EQ(a.liveryTitle, "");
            EXPECT_EQ(matchStepCounts, (std::array<uint32_t, kMatchSteps>{}));
            EXPECT_TRUE(newLogLines().empty());
            continue;
        }
        // With RANDOM on any title of the set is accepted; with it off, the set's first title in
        // sorted order is required.
        if (random)
            EXPECT_TRUE(c.titles.contains(a.liveryTitle)) << a.liveryTitle;
        else
            EXPECT_EQ(a.liveryTitle, *c.titles.begin());
        std::array<uint32_t, kMatchSteps> counts{};
        counts[static_cast<size_t>(c.step - 1)] = 1;
        EXPECT_EQ(matchStepCounts, counts);
        EXPECT_EQ(newLogLines(),
                  std::vector<std::string>{fmt::format("          {} ={}= {}", gf_liveAcText(a), c.step, a.liveryTitle)});
        // The flag follows the exact text "FSLTL_". "Cessna C152 FSLTL club" leaves it clear, and
        // "Lufthansa B738 FSLTL_" sets it.
        EXPECT_EQ(a.fsltlLivery, a.liveryTitle.find("FSLTL_") != std::string::npos);
    }
}

// Names the two instances On and Off after the RANDOM value.
INSTANTIATE_TEST_SUITE_P(Random, LiveryMatchingTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

TEST_F(LiveryMatchingTest, RefusedTitleIsNeverGivenAgain) {
    RANDOM.value = false;
    MATCHING_DEPTH.value = 4;
    // With "Lufthansa A320 1" refused, the DLH A320 ends without any title and no step is counted,
    // although "Lufthansa A320 2" and the ZZZ A320 are installed.
    uncreatableTitles = {"Lufthansa A320 1"};
    AircraftData a = aircraft({"", 4, "DLH", "A320", "", false, {}, 0});
    gf_matchLiveryLiveAc(a);
    EXPECT_EQ(a.liveryTitle, "");
    EXPECT_EQ(matchStepCounts, (std::array<uint32_t, kMatchSteps>{}));
    // By registration neither.
    uncreatableTitles = {"Lufthansa A320 Retro"};
    // The special livery reached through the registration is refused in the same way.
    AircraftData b = aircraft({"", 4, "DLH", "A320", "D-AIRX", false, {}, 0});
    gf_matchLiveryLiveAc(b);
    EXPECT_EQ(b.liveryTitle, "");
}

TEST_F(LiveryMatchingTest, NoLogLineWithLogOff) {
    // With LOG off the match is still made and counted at step 2 (index 1), but no line is
    // written.
    LOG.value = false;
    RANDOM.value = false;
    MATCHING_DEPTH.value = 2;
    AircraftData a = aircraft({"", 2, "DLH", "A320", "", false, {}, 0});
    markLog();
    gf_matchLiveryLiveAc(a);
    EXPECT_EQ(a.liveryTitle, "Lufthansa A320 1");
    EXPECT_EQ(matchStepCounts[1], 1u);
    EXPECT_TRUE(newLogLines().empty());
}

// Refused titles and requested titles outlive a rebuild of the livery
// tables without reading their freed texts (AddressSanitizer watches).
TEST_F(LiveryMatchingTest, RefusalsSurviveARebuildOfTheTables) {
    RANDOM.value = false;
    MATCHING_DEPTH.value = 2;
    AircraftData a = aircraft({"", 2, "DLH", "A320", "", false, {}, 0});
    gf_matchLiveryLiveAc(a);
    ASSERT_EQ(a.liveryTitle, "Lufthansa A320 1");
    // Records the title for aircraft 1. Refusing the same aircraft then adds its title to
    // uncreatableTitles.
    gf_recordRequestedLiveryTitle(1, lf_findTitleView(a.liveryTitle));
    gf_liveryCouldNotBeCreated(a);

    // The rebuild frees the old tables' texts. Afterwards the request for aircraft 1 reads as
    // empty, and the refused title is still compared by its own text.
    build({{"DLH", "A320", "Lufthansa A320 Neo", {}, 1, false}, {"ZZZ", "A320", "Airbus A320 house", {}, 1, false}});
    EXPECT_EQ(gf_getRequestedLiveryTitle(1), "");
    AircraftData b = aircraft({"", 2, "DLH", "A320", "", false, {}, 0});
    gf_matchLiveryLiveAc(b);
    EXPECT_EQ(b.liveryTitle, "Lufthansa A320 Neo");
    gf_recordRequestedLiveryTitle(2, lf_findTitleView(b.liveryTitle));
    gf_liveryCouldNotBeCreated(b);
    // Refusing an aircraft clears its requested title.
    EXPECT_EQ(gf_getRequestedLiveryTitle(2), "");
    // The refused titles are kept as their own strings, in the order they were refused, across the
    // rebuild.
    EXPECT_EQ(uncreatableTitles, (std::vector<std::string>{"Lufthansa A320 1", "Lufthansa A320 Neo"}));
    AircraftData c = aircraft({"", 2, "DLH", "A320", "", false, {}, 0});
    gf_matchLiveryLiveAc(c);
    // With the only DLH A320 livery refused, the third aircraft gets no title, though the ZZZ A320
    // is installed.
    EXPECT_EQ(c.liveryTitle, "");
}

}  // namespace
}  // namespace vorn
