// Made-up stand options: the pair each kind of stand gets, by the airport's
// first letter and by size, with running registrations and callsigns.
#include "airports/fake_aircraft.h"

#include <gtest/gtest.h>

#include <map>

#include "aircraft/type_data.h"
#include "core/random.h"
#include "core/settings.h"
#include "core/time_text.h"
#include "core/traffic_time.h"
#include "support/stands.h"

namespace vorn {
namespace {

using test::StandBuilder;

// Half wingspans in metres; every other type 17 m.
class Wingspans final : public TypeDataSource {
public:
    // Every type reports Large, so only the half wingspan decides which pairs fit a stand.
    SizeCategory category(std::string_view) const override { return SizeCategory::Large; }
    double halfWingspan(std::string_view type) const override {
        static const std::map<std::string_view, double> metres = {
            {"C172", 5.5}, {"C208", 8}, {"EC35", 5}, {"B763", 24}, {"B77W", 32}, {"B738", 17}, {"CRJ9", 12}};
        const auto found = metres.find(type);
        // Wingspans are listed in metres and returned in nautical miles, divided by 1852; for
        // example, B77W gives 32 / 1852 ≈ 0.0173 nm.
        return (found == metres.end() ? 17.0 : found->second) / 1852.0;
    }
    // 40 m is the widest half wingspan of any type this source reports.
    double largestHalfWingspan() const override { return 40 / 1852.0; }
    bool isKnown(std::string_view) const override { return true; }
};

class FakeAircraft : public testing::Test {
protected:
    void SetUp() override {
        gf_setTypeDataSource(&wingspans);
        // With RANDOM off, each stand gets the same fitting pair on every run, which the table
        // below relies on.
        RANDOM.value.store(false);
        professionalEdition.store(true);
        trafficTime.store(4 * 86400 + 3 * 86400 + 9 * 1800 + 60);  // Thursday 8 January 1970, 04:31
    }
    // Puts back the type data source and the two flags, so that tests outside this fixture see
    // those globals as they were.
    void TearDown() override {
        gf_setTypeDataSource(nullptr);
        professionalEdition.store(false);
        RANDOM.value.store(true);
    }
    Wingspans wingspans;
};

TEST_F(FakeAircraft, EachKindOfStandGetsAPairThatFits) {
    // Builds a stand from its name and its radius in metres.
    const auto radius = [](const char* name, double metres) { return StandBuilder(name, metres); };
    const struct {
        const char* what;
        const char* code;
        ParkStand stand;
        const char* pair;  // "airline type", or "" for none
    } cases[] = {
        {"a helipad", "EDDF", radius("H", 6).flag(&ParkStand::heli), "PVT EC35"},
        {"a small cargo stand", "EDDF", radius("C", 8).flag(&ParkStand::cargo), "FDX C208"},
        {"a wide cargo stand", "EDDF", radius("C", 24).flag(&ParkStand::cargo), "FDX B763"},
        {"a ramp", "EDDF", radius("R", 6).flag(&ParkStand::ramp), "PVT C172"},
        {"a ramp too wide for private types", "EDDF", radius("R", 60).flag(&ParkStand::ramp), ""},
        {"a European gate", "EDDF", radius("G", 32), "KLM B77W"},
        {"a European gate for narrow bodies", "EDDF", radius("G", 17), "SAS A320"},
        {"a Canadian regional gate", "CYUL", radius("G", 12), "JZA CRJ9"},
        {"a US gate", "KJFK", radius("G", 17), "DAL B739"},
        {"no table: any size", "LSZH", radius("G", 3), "ZZZ B738"},
        {"no code", "", radius("G", 90), "ZZZ B738"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ParkStand> stands = {c.stand};
        lf_addFakeAircraft(c.code, stands);
        // An empty pair marks a stand that no made-up aircraft fits, such as the 60 m ramp.
        if (*c.pair == '\0') {
            EXPECT_TRUE(stands[0].options.empty());
            continue;
        }
        ASSERT_EQ(stands[0].options.size(), 1u);
        const StandOption& o = stands[0].options[0];
        EXPECT_EQ(o.airline + " " + o.type, c.pair);
        // The weekday and the slots come from the trafficTime set in SetUp; 9 × 1800 + 60 seconds
        // into the day falls in half hour 9, so bit 9 of slots is set.
        EXPECT_EQ(o.weekday, 4u);
        EXPECT_EQ(o.slots, uint64_t{1} << 9);
        EXPECT_EQ(o.scheduled, 1u);
        EXPECT_EQ(o.kind, kSoftOption);
        EXPECT_TRUE(o.coupledCallsign.empty());
    }
}

TEST_F(FakeAircraft, OptionsNumberOnTheirStandsAndNamesRunOverTheStandsThatGetOne) {
    // Stand A starts out with a learned option, so the made-up one is appended after it as the
    // second option.
    StandOption learned = test::optionOf("HBJXA", 1, {3}, 4);
    std::vector<ParkStand> stands = {StandBuilder("A", 17).option(learned), StandBuilder("R", 80).flag(&ParkStand::ramp),
                                     StandBuilder("B", 17)};
    // Each stand that gets an option draws the next registration and callsign number. The 80 m
    // ramp gets none, so B receives FAKE2 rather than FAKE3.
    lf_addFakeAircraft("LFPG", stands);
    ASSERT_EQ(stands[0].options.size(), 2u);
    // The new option's id carries on from the learned option's numbering on that stand, while the
    // empty stand B starts at 1.
    EXPECT_EQ(stands[0].options[1].optionId, 5u);
    EXPECT_EQ(stands[0].options[1].key, "REGFAKE1");
    EXPECT_EQ(stands[0].options[1].callsign, "FAKE1");
    EXPECT_TRUE(stands[1].options.empty());
    ASSERT_EQ(stands[2].options.size(), 1u);
    EXPECT_EQ(stands[2].options[0].optionId, 1u);
    EXPECT_EQ(stands[2].options[0].callsign, "FAKE2");
    EXPECT_EQ(stands[2].options[0].key, "REGFAKE2");
}

TEST_F(FakeAircraft, WithRandomOnEveryFittingPairIsChosenSometimes) {
    RANDOM.value.store(true);
    // A fixed seed keeps the 200 draws the same on every run.
    gf_seedRandom(3);
    std::map<std::string, int> chosen;
    for (int i = 0; i < 200; ++i) {
        std::vector<ParkStand> stands = {StandBuilder("C", 24).flag(&ParkStand::cargo)};
        lf_addFakeAircraft("EDDF", stands);
        ++chosen[stands[0].options[0].airline + " " + stands[0].options[0].type];
    }
    EXPECT_EQ(chosen.size(), 2u) << "FDX B763 and DHK B763; 17 m lies half a step off a 24 m stand";
}

}  // namespace
}  // namespace vorn
