// The livery matching with the aircraft database generated from public data:
// the size categories and alike types come from the FAA-derived table.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "aircraft/aircraft_data.h"
#include "aircraft/aircraft_database.h"
#include "aircraft/dbase_regcodes.h"
#include "aircraft/liveries.h"
#include "aircraft/livery_data.h"
#include "aircraft/livery_matching.h"
#include "aircraft/livery_tables.h"
#include "aircraft/matching_bookkeeping.h"
#include "aircraft/similar_models.h"
#include "aircraft/static_livery_matching.h"
#include "aircraft/type_data.h"
#include "core/settings.h"
#include "support/dbase_sample.h"
#include "support/files.h"
#include "support/livery_records.h"
#include "support/settings_file.h"

namespace vorn {
namespace {


// Reads the generated database once for the whole suite when CORVANE_GENERATED_DBASE names its
// file; without it every test is skipped.
class LiveryMatchingGeneratedTest : public test::SettingsFileTest {
protected:
    static void SetUpTestSuite() {
#ifdef CORVANE_GENERATED_DBASE
        test::readDatabase("generated_dbase", test::readFile(CORVANE_GENERATED_DBASE));
#endif
    }
    void SetUp() override {
#ifndef CORVANE_GENERATED_DBASE
        GTEST_SKIP() << "the aircraft database was not generated: run tools/setup, then configure again";
#endif
        SettingsFileTest::SetUp();
        // With RANDOM off the chosen title does not depend on random draws.
        RANDOM.value = false;
        // Only three liveries are installed: one British Airways and one house (ZZZ) 777-300ER,
        // and one private C172.
        std::vector<LiveryData> liveries{
            {"BAW", "B77W", "British Airways 777-300ER", {}, 1, false},
            {"ZZZ", "B77W", "Boeing 777-300ER house", {}, 1, false},
            {"PVT", "C172", "Cessna 172 club", {}, 1, false},
        };
        test::buildLiveryTables(std::move(liveries));
        // lightModels must be set before gf_buildSimilarModels, which is run after the tables are
        // built.
        lightModels = {"C172"};
        gf_buildSimilarModels();
        matchStepCounts.fill(0);
    }
    void TearDown() override {
        gf_clearLiveryTables();
        SettingsFileTest::TearDown();
    }
    static AircraftData aircraft(const char* airline, const char* type) {
        AircraftData a;
        a.airline = airline;
        a.type = type;
        a.callsign = "TST1";
        // The size category comes from the generated database's type table, so the depth gates
        // follow that table.
        a.sizeCategory = static_cast<uint32_t>(gf_getTypeCategory(type));
        return a;
    }
};

TEST_F(LiveryMatchingGeneratedTest, HeavyNeedsDepthFourLightGoesFurther) {
    struct Case {
        const char* airline;
        const char* type;
        int depth;
        const char* title;
        int step;
    };
    // UAE has no livery of its own. Its Heavy B77W gets nothing at depth 3 and the ZZZ house
    // livery at depth 4, step 4. The C172 takes the club livery of any airline at step 5. The
    // C182, which has no livery, takes it through its group at step 6.
    const std::vector<Case> cases{
        {"UAE", "B77W", 3, "", 0},
        {"UAE", "B77W", 4, "Boeing 777-300ER house", 4},
        {"SWR", "C172", 3, "Cessna 172 club", 5},
        // C182 is of the C172's group in the FAA-derived table.
        {"SWR", "C182", 3, "Cessna 172 club", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " at depth " + std::to_string(c.depth));
        // Each case sets its own depth and clears the step counts, so only that case's step is
        // counted.
        MATCHING_DEPTH.value = c.depth;
        matchStepCounts.fill(0);
        AircraftData a = aircraft(c.airline, c.type);
        gf_matchLiveryLiveAc(a);
        EXPECT_EQ(a.liveryTitle, c.title);
        if (c.step > 0) {
            // Steps are numbered from 1, and the counts array from 0.
            EXPECT_EQ(matchStepCounts[static_cast<size_t>(c.step - 1)], 1u);
        }
    }
    // These are the categories the cases above rely on.
    EXPECT_EQ(gf_getTypeCategory("B77W"), SizeCategory::Heavy);
    EXPECT_EQ(gf_getTypeCategory("C182"), SizeCategory::Light);
}

// A static parked B77W of British Airways (G-STBA, a record of the generated
// database): on a cargo stand it takes its airline's passenger livery when
// there is no cargo one; without any livery of its airline it stays without
// one at depth 3, alike types of other airlines notwithstanding.
TEST_F(LiveryMatchingGeneratedTest, StaticHeavyOnCargoAndPassengerStands) {
    MATCHING_DEPTH.value = 3;
    AircraftData onCargoStand = aircraft("BAW", "B77W");
    onCargoStand.registration = "G-STBA";
    markLog();
    // The stand is named "C1" and marked as a cargo stand. Matching succeeds with BAW's passenger
    // livery and sets the aircraft's cargo flag.
    EXPECT_TRUE(gf_matchLiveryStaticAc(onCargoStand, {"C1", true}));
    EXPECT_EQ(onCargoStand.liveryTitle, "British Airways 777-300ER");
    EXPECT_TRUE(onCargoStand.cargo);
    // The static match is logged with step 2 in the line, although the step counts stay untouched.
    EXPECT_EQ(newLogLines(), std::vector<std::string>{"          " + gf_liveAcText(onCargoStand) +
                                                      " =2= British Airways 777-300ER"});

    // Rebuilds the tables without any BAW livery. The similar-type tables are then rebuilt too, so
    // that they refer to the new records.
    test::buildLiveryTables({{"UAE", "B77W", "Emirates 777-300ER", {}, 1, false},
                             {"UAE", "B773", "Emirates 777-300", {}, 1, false},
                             {"UAE", "B772", "Emirates 777-200", {}, 1, false},
                             {"ZZZ", "B77W", "Boeing 777-300ER house", {}, 1, false}});
    gf_buildSimilarModels();
    for (const int depth : {3, 4}) {
        MATCHING_DEPTH.value = depth;
        AircraftData onPassengerStand = aircraft("BAW", "B77W");
        onPassengerStand.registration = "G-STBA";
        markLog();
        // On a passenger stand the match succeeds only at depth 4, with the house livery. At depth
        // 3 the Emirates 777s of the same type and group are not taken.
        EXPECT_EQ(gf_matchLiveryStaticAc(onPassengerStand, {"201", false}), depth == 4);
        if (depth == 3) {
            EXPECT_EQ(onPassengerStand.liveryTitle, "");
            // The failed match is logged with the stand name padded in front of the aircraft's
            // long text.
            EXPECT_EQ(newLogLines(), std::vector<std::string>{"201     : " + gf_liveAcLongText(onPassengerStand) +
                                                              " no livery match ..."});
        } else {
            EXPECT_EQ(onPassengerStand.liveryTitle, "Boeing 777-300ER house");
        }
    }
    // Static matching never adds to the step counts, in any of its three matches here.
    EXPECT_EQ(matchStepCounts, (std::array<uint32_t, kMatchSteps>{}));
    // The registration maps to BAW in the database.
    EXPECT_EQ(gf_getDbaseRegcodeAirline("G-STBA"), "BAW");
}

}  // namespace
}  // namespace vorn
