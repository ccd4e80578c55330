// The livery matching of static parked aircraft, with livery tables built in
// memory and the sample aircraft database; where it differs from the live
// matching, the live matching of the same aircraft is shown beside it.
#include "aircraft/static_livery_matching.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "aircraft/aircraft_data.h"
#include "aircraft/aircraft_database.h"
#include "aircraft/liveries.h"
#include "aircraft/livery_data.h"
#include "aircraft/livery_matching.h"
#include "aircraft/livery_tables.h"
#include "aircraft/matching_bookkeeping.h"
#include "core/settings.h"
#include "support/dbase_sample.h"
#include "support/files.h"
#include "support/livery_records.h"
#include "support/settings_file.h"

namespace vorn {
namespace {


// The installed liveries (airline, type, title, cargo). The sample database
// gives the size categories (B752 Large, B763 Heavy), the alike group B738,
// A320, B737 and the registration D-AIBL (DLH, operator Lufthansa).
const std::vector<LiveryData> kLiveries{
    {"", "A320", "Unbranded A320", {}, 1, false},
    {"BAW", "B752", "British Airways B752", {}, 1, false},
    {"DLH", "A320", "Lufthansa A320", {}, 1, false},
    {"DLH", "A320", "Lufthansa A320 Retro", {}, 1, false},
    {"DLH", "B738", "Lufthansa B738 FSLTL_", {}, 1, false},
    {"EWG", "B738", "Eurowings B738 freighter", {}, 1, true},
    {"UPS", "B744", "UPS B744 passenger", {}, 1, false},
    {"UPS", "B744", "UPS B744 freighter", {}, 1, true},
    {"FDX", "B763", "FedEx B763", {}, 1, true},
    {"ZZZ", "A320", "Airbus A320 house", {}, 1, false},
    {"ZZZ", "B744", "Boeing B744 house", {}, 1, false},
    {"PVT", "A320", "Private A320", {}, 1, false},
    {"PVT", "C152", "Cessna C152 club", {}, 1, false},
    {"PVT", "C172", "Cessna C172 club", {}, 1, false},
    {"PVT", "C172", "Cessna C172 cargo", {}, 1, true},
};

// An aircraft on a stand, the matching depth and what it gets (empty: no
// livery).
struct Case {
    const char* what;
    int depth;
    const char* airline;
    const char* type;
    const char* registration;
    bool cargoStand;
    const char* title;
    const char* step;  // the mark of its log line
};

class StaticLiveryMatchingTest : public test::SettingsFileTest {
protected:
    static void SetUpTestSuite() { test::readSampleDatabase("static_matching_dbase"); }

    void SetUp() override {
        SettingsFileTest::SetUp();
        RANDOM.value = false;
        LOG.value = true;
        test::buildLiveryTables(kLiveries);
        specialTitles.push_back(lf_findTitleView("Lufthansa A320 Retro"));
        regcodeTitles.emplace("D-AIRX", lf_findTitleView("Lufthansa A320 Retro"));
        lightModels = {"C152", "C172"};
        // 757 and 767 are alike across the size categories.
        std::vector<std::vector<std::string>> groups = similarTypeGroups;
        groups.push_back({"B763", "B752"});
        gf_buildSimilarModelsFrom(groups);
        matchStepCounts.fill(0);
        uncreatableTitles.clear();
    }
    void TearDown() override {
        gf_clearLiveryTables();
        uncreatableTitles.clear();
        SettingsFileTest::TearDown();
    }

    static AircraftData aircraft(const Case& c) {
        AircraftData a;
        a.airline = c.airline;
        a.type = c.type;
        a.registration = c.registration;
        a.callsign = "STAT1*";
        a.sizeCategory = static_cast<uint32_t>(gf_getTypeCategory(c.type));
        return a;
    }

    // Matches the case's aircraft on stand "B12" and checks its title, the
    // result and that nothing was counted or flagged.
    AircraftData match(const Case& c) {
        MATCHING_DEPTH.value = c.depth;
        AircraftData a = aircraft(c);
        const bool matched = gf_matchLiveryStaticAc(a, {"B12", c.cargoStand});
        EXPECT_EQ(a.liveryTitle, c.title);
        EXPECT_EQ(matched, !a.liveryTitle.empty());
        EXPECT_EQ(a.cargo, c.cargoStand);
        EXPECT_EQ(matchStepCounts, (std::array<uint32_t, kMatchSteps>{}));
        EXPECT_FALSE(a.fsltlLivery);
        return a;
    }

    // The live matching of the same aircraft, for the differences.
    static std::string liveTitle(const Case& c) {
        MATCHING_DEPTH.value = c.depth;
        AircraftData a = aircraft(c);
        a.cargo = c.cargoStand;
        gf_matchLiveryLiveAc(a);
        matchStepCounts.fill(0);
        return a.liveryTitle;
    }
};

// One line per step, and the stand named when nothing matches.
TEST_F(StaticLiveryMatchingTest, EachStepLogsItsLine) {
    const std::vector<Case> cases{
        {"registration", 1, "DLH", "A320", "D-AIRX", false, "Lufthansa A320 Retro", "1"},
        {"PVT takes ZZZ early", 2, "PVT", "A320", "", false, "Airbus A320 house", "4"},
        {"own airline and type", 2, "DLH", "A320", "", false, "Lufthansa A320", "2"},
        {"alike type of the own airline", 3, "DLH", "B737", "", false, "Lufthansa A320", "3"},
        {"ZZZ with the type", 4, "SWR", "B744", "", false, "Boeing B744 house", "4"},
        {"Light type, any airline", 3, "SWR", "C172", "", false, "Cessna C172 club", "5"},
        {"Light type without liveries, a Light model", 3, "SWR", "PA28", "", false, "Cessna C152 club", "6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        markLog();
        const AircraftData a = match(c);
        EXPECT_EQ(newLogLines(),
                  std::vector<std::string>{fmt::format("          {} ={}= {}", gf_liveAcText(a), c.step, c.title)});
    }
    LOG.value = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        markLog();
        match(c);
        EXPECT_TRUE(newLogLines().empty());
    }
}

// Depth 1 tries the registration only; the no-match line names the stand,
// padded to 8 characters.
TEST_F(StaticLiveryMatchingTest, DepthOneWithoutARegistrationMatchNamesTheStand) {
    for (const char* registration : {"", "D-ABCD"}) {
        SCOPED_TRACE(registration);
        const Case c{"", 1, "DLH", "A320", registration, false, "", ""};
        markLog();
        const AircraftData a = match(c);
        EXPECT_EQ(newLogLines(), std::vector<std::string>{"B12     : " + gf_liveAcLongText(a) + " no livery match ..."});
        LOG.value = false;
        markLog();
        match(c);
        EXPECT_TRUE(newLogLines().empty());
        LOG.value = true;
    }
}

// An aircraft that comes with a title keeps it, even a refused one; the
// stand's cargo flag is not taken then.
TEST_F(StaticLiveryMatchingTest, AnAircraftWithATitleKeepsIt) {
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused title" : "title");
        uncreatableTitles.clear();
        if (refused) uncreatableTitles.push_back("Lufthansa A320 Retro");
        MATCHING_DEPTH.value = 4;
        AircraftData a = aircraft({"", 4, "DLH", "A320", "D-AIRX", true, "", ""});
        a.liveryTitle = "Lufthansa A320 Retro";
        markLog();
        EXPECT_TRUE(gf_matchLiveryStaticAc(a, {"B12", true}));
        EXPECT_EQ(a.liveryTitle, "Lufthansa A320 Retro");
        EXPECT_FALSE(a.cargo);
        EXPECT_EQ(newLogLines(),
                  std::vector<std::string>{fmt::format("          {} =s= Lufthansa A320 Retro", gf_liveAcText(a))});
        EXPECT_EQ(matchStepCounts, (std::array<uint32_t, kMatchSteps>{}));
    }
}

// The stand says cargo or passenger, whatever the aircraft's own flag was:
// cargo liveries first on a cargo stand, passenger liveries only on the other.
TEST_F(StaticLiveryMatchingTest, TheStandsCargoFlagChoosesTheLiveries) {
    const std::vector<Case> cases{
        {"cargo stand: the airline's cargo livery", 2, "UPS", "B744", "", true, "UPS B744 freighter", "2"},
        {"passenger stand: its passenger livery", 2, "UPS", "B744", "", false, "UPS B744 passenger", "2"},
        {"cargo stand, only passenger liveries", 2, "DLH", "A320", "", true, "Lufthansa A320", "2"},
        {"passenger stand, only a cargo livery", 2, "FDX", "B763", "", false, "", ""},
        {"cargo stand, only a cargo livery", 2, "FDX", "B763", "", true, "FedEx B763", "2"},
        {"cargo stand, any airline: cargo liveries only", 3, "SWR", "C172", "", true, "Cessna C172 cargo", "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool ownCargo : {false, true}) {
            MATCHING_DEPTH.value = c.depth;
            AircraftData a = aircraft(c);
            a.cargo = ownCargo;
            EXPECT_EQ(gf_matchLiveryStaticAc(a, {"B12", c.cargoStand}), *c.title != '\0');
            EXPECT_EQ(a.liveryTitle, c.title);
            EXPECT_EQ(a.cargo, c.cargoStand);
        }
    }
}

// Step 2 runs with an empty airline too: its own liveries, then those of the
// database's airline of its registration. The live matching skips both.
TEST_F(StaticLiveryMatchingTest, StepTwoIsTriedWithAnEmptyAirline) {
    const std::vector<Case> cases{
        {"liveries without an airline code", 2, "", "A320", "", false, "Unbranded A320", "2"},
        {"the registration's database airline", 2, "", "B738", "D-AIBL", false, "Lufthansa B738 FSLTL_", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        markLog();
        const AircraftData a = match(c);
        EXPECT_EQ(newLogLines(), std::vector<std::string>{fmt::format("          {} =2= {}", gf_liveAcText(a), c.title)});
        EXPECT_EQ(liveTitle(c), "");
    }
}

// Step 3 takes alike types of any size category, with an empty airline too;
// its second try takes the alike types of the aircraft's own airline with the
// registration's database airline.
TEST_F(StaticLiveryMatchingTest, StepThreeAlikeTypes) {
    struct StepThree {
        Case c;
        const char* live;  // what the live matching gives
    };
    const std::vector<StepThree> cases{
        {{"Heavy takes a Large alike type", 3, "BAW", "B763", "", false, "British Airways B752", "3"}, ""},
        {{"empty airline", 3, "", "B737", "", false, "Unbranded A320", "3"}, ""},
        // EWG has the alike B738 only (a cargo livery, not for a passenger
        // stand); DLH, the database airline of D-AIBL, has it as a passenger
        // livery. The live matching takes DLH's own alike types, A320 first.
        {{"database airline with the own airline's alike type", 3, "EWG", "B737", "D-AIBL", false,
          "Lufthansa B738 FSLTL_", "3"},
         "Lufthansa A320"},
        {{"own airline without alike types", 3, "SWR", "B737", "D-AIBL", false, "", ""}, "Lufthansa A320"},
    };
    for (const StepThree& s : cases) {
        SCOPED_TRACE(s.c.what);
        markLog();
        const AircraftData a = match(s.c);
        if (*s.c.title) {
            EXPECT_EQ(newLogLines(),
                      std::vector<std::string>{fmt::format("          {} =3= {}", gf_liveAcText(a), s.c.title)});
        }
        EXPECT_EQ(liveTitle(s.c), s.live);
    }
}

// A title the simulator refused, found by any step, ends the matching without
// a livery and without a line, though a later step would have found another.
TEST_F(StaticLiveryMatchingTest, ARefusedTitleEndsTheMatching) {
    const std::vector<Case> cases{
        {"registration; step 2 has another", 4, "DLH", "A320", "D-AIRX", false, "Lufthansa A320 Retro", "1"},
        {"PVT early; step 2 has another", 2, "PVT", "A320", "", false, "Airbus A320 house", "4"},
        {"airline and type; step 4 has another", 4, "DLH", "A320", "", false, "Lufthansa A320", "2"},
        {"alike type; the next alike type has another", 4, "DLH", "B737", "", false, "Lufthansa A320", "3"},
        {"ZZZ with the type", 4, "SWR", "B744", "", false, "Boeing B744 house", "4"},
        {"Light type, any airline", 3, "SWR", "C172", "", false, "Cessna C172 club", "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uncreatableTitles.clear();
        match(c);  // found by the step
        uncreatableTitles = {c.title};
        MATCHING_DEPTH.value = c.depth;
        AircraftData a = aircraft(c);
        markLog();
        EXPECT_FALSE(gf_matchLiveryStaticAc(a, {"B12", false}));
        EXPECT_EQ(a.liveryTitle, "");
        EXPECT_TRUE(newLogLines().empty());
        EXPECT_EQ(matchStepCounts, (std::array<uint32_t, kMatchSteps>{}));
    }
}

// Nothing counted, and an FSLTL title leaves the aircraft's flag clear where
// the live matching sets it.
TEST_F(StaticLiveryMatchingTest, NothingCountedAndNoFsltlFlag) {
    const Case c{"", 2, "DLH", "B738", "", false, "Lufthansa B738 FSLTL_", "2"};
    const AircraftData a = match(c);
    EXPECT_FALSE(a.fsltlLivery);
    EXPECT_EQ(matchStepCounts, (std::array<uint32_t, kMatchSteps>{}));
    MATCHING_DEPTH.value = c.depth;
    AircraftData live = aircraft(c);
    gf_matchLiveryLiveAc(live);
    EXPECT_TRUE(live.fsltlLivery);
    EXPECT_EQ(matchStepCounts[1], 1u);
}

}  // namespace
}  // namespace vorn
