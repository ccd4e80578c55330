#include "aircraft/matching_bookkeeping.h"

#include <gtest/gtest.h>

#include <string>

#include "aircraft/aircraft_data.h"
#include "core/run_flags.h"
#include "core/settings.h"
#include "core/user_error.h"
#include "support/settings_file.h"

namespace vorn {
namespace {

class MatchingBookkeepingTest : public test::SettingsFileTest {
protected:
    void SetUp() override {
        SettingsFileTest::SetUp();
        requestedTitles.clear();
        uncreatableTitles.clear();
        uncreatableKinds.clear();
        unmatchedAircraft.clear();
        matchStepCounts.fill(0);
    }

    static AircraftData aircraft(std::string callsign, std::string_view title, std::string airline = "DLH",
                                 std::string type = "A320") {
        AircraftData a;
        a.callsign = std::move(callsign);
        a.liveryTitle = title;
        a.airline = std::move(airline);
        a.type = std::move(type);
        return a;
    }
};

TEST_F(MatchingBookkeepingTest, TwentiethRefusedTitleEndsTheRun) {
    std::vector<std::string> titles;
    for (int i = 1; i <= 20; ++i) titles.push_back("Livery " + std::to_string(i));
    for (int i = 0; i < 19; ++i) gf_liveryCouldNotBeCreated(aircraft("DLH" + std::to_string(i), titles[i]));
    EXPECT_EQ(uncreatableTitles.size(), 19u);
    EXPECT_TRUE(logHas("DLH18 'Livery 19' could not be created by your Sim!"));
    markLog();
    try {
        gf_liveryCouldNotBeCreated(aircraft("DLH19", titles[19]));
        FAIL() << "the 20th refusal did not throw";
    } catch (const UserErrorException& e) {
        EXPECT_STREQ(e.what(), "81: There are too many liveries that could not be created by P3D!, see Log.txt");
    }
    const auto lines = newLogLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 2], "===> Error 81, There are too many liveries that could not be created by P3D!");
}

TEST_F(MatchingBookkeepingTest, RefusalWhileStoppingChangesNothing) {
    stopRequested = true;
    gf_liveryCouldNotBeCreated(aircraft("DLH1", "Lufthansa A320"));
    stopRequested = false;
    EXPECT_TRUE(uncreatableTitles.empty());
    EXPECT_TRUE(uncreatableKinds.empty());
    EXPECT_FALSE(logHas("DLH1 'Lufthansa A320' could not be created by your Sim!"));
}

TEST_F(MatchingBookkeepingTest, SummaryCountsEveryRefusalAndListsEachKindOnce) {
    gf_liveryCouldNotBeCreated(aircraft("DLH1", "Lufthansa A320"));
    gf_liveryCouldNotBeCreated(aircraft("DLH2", "Lufthansa A320"));
    EXPECT_EQ(uncreatableTitles.size(), 2u);
    matchStepCounts = {3, 2, 1, 0, 5, 7};
    markLog();
    gf_liveryMatchingSummary();
    const std::vector<std::string> expected{
        "",
        std::string(31, '*') + " live traffic livery matching summary " + std::string(31, '*'),
        "Matches at step: ",
        "  1: 3",
        "  2: 2",
        "  3: 1",
        "  4: 0",
        "  5: 5",
        "  6: 7",
        "",
        "Could not be created by P3D:",
        "  A320 DLH",
        std::string(100, '*'),
        "",
    };
    EXPECT_EQ(newLogLines(), expected);
}

TEST_F(MatchingBookkeepingTest, RequestedTitleUntilRefused) {
    EXPECT_EQ(gf_getRequestedLiveryTitle(7), "");
    gf_recordRequestedLiveryTitle(7, "Lufthansa A320");
    EXPECT_EQ(gf_getRequestedLiveryTitle(7), "Lufthansa A320");
    EXPECT_EQ(gf_getRequestedLiveryTitle(7), "Lufthansa A320");
    gf_liveryCouldNotBeCreated(aircraft("DLH1", "Lufthansa A320"));
    EXPECT_EQ(gf_getRequestedLiveryTitle(7), "");
    EXPECT_FALSE(requestedTitles.contains(7));
}

TEST_F(MatchingBookkeepingTest, UnmatchedAircraftOnlyWithLog) {
    gf_addUnmatchedAircraft("DLH A320 D-AIBL");
    LOG.value = false;
    markLog();
    gf_logUnmatchedAircraft();
    EXPECT_TRUE(newLogLines().empty());
    LOG.value = true;
    gf_logUnmatchedAircraft();
    EXPECT_EQ(newLogLines(), (std::vector<std::string>{"", "No match found for:", "DLH A320 D-AIBL", ""}));
    EXPECT_EQ(unmatchedAircraft.size(), 1u);
    gf_clearUnmatchedAircraft();
    EXPECT_TRUE(unmatchedAircraft.empty());
}

}  // namespace
}  // namespace vorn
