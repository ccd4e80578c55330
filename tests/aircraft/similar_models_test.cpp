/*
 * Tests the similar-type tables. From groups of alike types, installedSimilarTypes maps each type
 * to the other group members that have installed liveries. airlineSimilarTypes maps, per airline,
 * each type the airline lacks to the alike types it does have. build fills the livery tables first
 * and the similar tables second, and TearDown empties both.
 */
#include "aircraft/similar_models.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "aircraft/liveries.h"
#include "aircraft/livery_data.h"
#include "core/settings.h"
#include "support/livery_records.h"
#include "support/settings_file.h"

namespace vorn {
namespace {

using Groups = std::vector<std::vector<std::string>>;

// The title is derived from airline and type, plus " cargo", so each call gives a distinct livery.
LiveryData livery(std::string airline, std::string type, bool cargo = false) {
    std::string title = airline + " " + type + (cargo ? " cargo" : "");
    return LiveryData{std::move(airline), std::move(type), std::move(title), {}, 1, cargo};
}

class SimilarModelsTest : public test::SettingsFileTest {
protected:
    void SetUp() override {
        SettingsFileTest::SetUp();
        // With RANDOM off, the stored lists keep their order and compare exactly.
        RANDOM.value = false;
    }
    void TearDown() override {
        gf_clearLiveryTables();
        // Rebuilding from no groups leaves the similar tables empty for the next test.
        gf_buildSimilarModelsFrom({});
        SettingsFileTest::TearDown();
    }
    // The livery tables from the records, then the similar-type tables.
    static void build(std::vector<LiveryData> liveries, const Groups& groups) {
        test::buildLiveryTables(std::move(liveries));
        gf_buildSimilarModelsFrom(groups);
    }
    static std::map<std::string, TypeList> installed() {
        return {installedSimilarTypes.begin(), installedSimilarTypes.end()};
    }
    static std::map<std::string, TypeList> ofAirline(const std::string& airline) {
        const auto found = airlineSimilarTypes.find(airline);
        if (found == airlineSimilarTypes.end()) return {};
        return {found->second.begin(), found->second.end()};
    }
};

TEST_F(SimilarModelsTest, OnlyTypesWithInstalledLiveriesStandIn) {
    // A cargo livery counts as installed as much as a passenger one.
    build({livery("DLH", "A321"), livery("BOX", "B738", true), livery("KLM", "E190")},
          {{"A320", "A321", "B738"}, {"E170", "E190"}});
    // A320 has no livery yet gets A321 and B738; A321 gets only B738, since A320 is not installed.
    // E190 has no entry because its only partner, E170, is not installed.
    const std::map<std::string, TypeList> expected{
        {"A320", {"A321", "B738"}}, {"A321", {"B738"}}, {"B738", {"A321"}}, {"E170", {"E190"}}};
    EXPECT_EQ(installed(), expected);
    EXPECT_TRUE(logHas("4 similar model definitions"));
    // Per airline: only the alike types the airline has liveries of, only for
    // the types it has none of.
    EXPECT_EQ(ofAirline("DLH"), (std::map<std::string, TypeList>{{"A320", {"A321"}}, {"B738", {"A321"}}}));
    EXPECT_EQ(ofAirline("KLM"), (std::map<std::string, TypeList>{{"E170", {"E190"}}}));
}

TEST_F(SimilarModelsTest, AirlineGetsAlikeTypesOnlyForTypesItLacks) {
    build({livery("DLH", "A320"), livery("BAW", "A321")}, {{"A320", "A321"}});
    EXPECT_EQ(ofAirline("DLH"), (std::map<std::string, TypeList>{{"A321", {"A320"}}}));
    EXPECT_EQ(gf_getSimilarTypes({"DLH", "A321"}), TypeList{"A320"});
    EXPECT_TRUE(gf_getSimilarTypes({"DLH", "A320"}).empty());
    // Although installed A321 maps to A320, an unknown airline gets nothing, so the lookup does
    // not fall back to the installed table.
    EXPECT_TRUE(gf_getSimilarTypes({"XYZ", "A321"}).empty());
}

TEST_F(SimilarModelsTest, TypeOfTwoGroupsKeepsItsFirstListInByteOrder) {
    // B737 is in both groups; the list kept is that of the group A320,B737, which comes first in
    // byte order rather than first as given.
    build({livery("DLH", "B738"), livery("DLH", "A320")}, {{"B737", "B738"}, {"A320", "B737"}});
    EXPECT_EQ(installed()["B737"], TypeList{"A320"});
}

TEST_F(SimilarModelsTest, RebuildForgetsLiveriesThatAreGone) {
    build({livery("DLH", "A320"), livery("DLH", "A321")}, {{"A320", "A321"}});
    // The second build starts over, so A321's liveries no longer count and only A320 stands in.
    build({livery("DLH", "A320")}, {{"A320", "A321"}});
    EXPECT_EQ(installed(), (std::map<std::string, TypeList>{{"A321", {"A320"}}}));
}

TEST_F(SimilarModelsTest, RandomOnShufflesTheStoredList) {
    build({livery("DLH", "A319"), livery("DLH", "A321"), livery("DLH", "A20N"), livery("DLH", "A21N")},
          {{"A19N", "A20N", "A21N", "A319", "A320", "A321"}});
    RANDOM.value = true;
    // The returned reference is the stored list, so shuffling with RANDOM on is seen in later
    // calls; up to 50 calls are made to see the order change.
    TypeList& list = gf_getSimilarTypes({"DLH", "A320"});
    std::set<std::string> members(list.begin(), list.end());
    EXPECT_EQ(members, (std::set<std::string>{"A20N", "A21N", "A319", "A321"}));
    const TypeList first = list;
    bool changed = false;
    for (int i = 0; i < 50 && !changed; ++i) changed = gf_getSimilarTypes({"DLH", "A320"}) != first;
    EXPECT_TRUE(changed);
}

TEST_F(SimilarModelsTest, SingleOrDefaultList) {
    // A non-empty string gives a one-element list, and an empty string gives an empty list.
    EXPECT_EQ(gf_singleOrDefaultList([] { return std::string("C172"); }), TypeList{"C172"});
    EXPECT_TRUE(gf_singleOrDefaultList([] { return std::string(); }).empty());
}

}  // namespace
}  // namespace vorn
