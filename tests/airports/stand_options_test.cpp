// Stand options: the size fit, recording, the learning step of a stay,
// callsigns, and the predicates of the stand searches and static parking.
#include "airports/stand_options.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "aircraft/aircraft_database.h"
#include "core/time_text.h"
#include "support/stands.h"

namespace vorn {
namespace {

using test::halfHoursOf;
using test::optionOf;
using test::StandBuilder;

// gf_standFits takes sizes in nautical miles, 1852 metres each.
constexpr double kMetresToNm = 1.0 / 1852.0;

// Weekdays run 1 to 7, with 7 followed by 1 at the week's end, and half hours 0 to 47.
int64_t slot(int32_t weekday, int32_t halfHour) { return gf_packWeekdayAndHalfHour(weekday, halfHour); }

// A Large DLH A320 with the given registration and callsign, recorded or matched by most cases.
AircraftData aircraft(const std::string& registration, const std::string& callsign = "DLH4AB") {
    AircraftData ac;
    ac.airline = "DLH";
    ac.type = "A320";
    ac.registration = registration;
    ac.callsign = callsign;
    ac.sizeCategory = static_cast<uint32_t>(SizeCategory::Large);
    return ac;
}

// Passes only when the call throws std::out_of_range with that exact message; a call that returns
// adds a failure and the test goes on.
void expectInvalidPosition(const std::function<void()>& call) {
    try {
        call();
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid bitset position");
    }
}

TEST(StandOptions, AStandFitsUpTo18MetresLargerAndUnderHalfAStepSmaller) {
    const struct {
        double radiusMetres, sizeMetres;
        bool fits;
    } cases[] = {
        {15.0, 16.8, true},  {15.0, 16.9, false}, {15.0, 8.1, true},  {15.0, 8.0, false},
        {15.0, 15.0, true},  {30.0, 19.6, true},  {30.0, 19.4, false},  // 21 m steps above 17.8 m
        // 17.8 m lies above its single-precision value: 21 m steps (8.2 / 21), below 14 m (8.3 / 14).
        {26.0, 17.8, true},  {26.0, 17.7, false},
    };
    // Radius and size are in metres here; for the 15 m stand the cases bracket both bounds: 8.1
    // and 16.8 m fit, 8.0 and 16.9 m do not.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.radiusMetres << " m stand, " << c.sizeMetres << " m aircraft");
        const ParkStand stand = StandBuilder("A1", c.radiusMetres);
        EXPECT_EQ(gf_standFits(stand, c.sizeMetres * kMetresToNm), c.fits);
    }
}

// 18.52 m gives 0.01 nm (18.52 / 1852). Cargo, ramp and heli each set their flag when zero, while
// 1, 2, -1 and 7 leave it clear; a new stand has id 0, no state flags and room for at least eight
// adjacent entries.
TEST(StandOptions, AParkFileStandTakesMetresAndZerosSetItsFlags) {
    const struct {
        int32_t cargo, ramp, heli;
        bool isCargo, isRamp, isHeli;
    } cases[] = {{0, 1, 1, true, false, false}, {1, 0, 1, false, true, false}, {1, 1, 0, false, false, true},
                 {2, -1, 7, false, false, false}};
    for (const auto& c : cases) {
        const ParkStand s = gf_parkPosition("B7", {optionOf("X", 1, {1}, 1)}, {47.5, 8.5}, 1.0, 18.52, c.cargo,
                                            c.ramp, c.heli);
        EXPECT_EQ(s.name, "B7");
        EXPECT_EQ(s.options.size(), 1u);
        EXPECT_DOUBLE_EQ(s.radiusNm, 0.01);
        EXPECT_EQ(s.id, 0u);
        EXPECT_EQ(s.cargo, c.isCargo);
        EXPECT_EQ(s.ramp, c.isRamp);
        EXPECT_EQ(s.heli, c.isHeli);
        EXPECT_FALSE(s.manual || s.radiusChanged || s.cargoChanged || s.duplicateId || s.marked || s.occupied ||
                     s.excluded || s.blocked);
        EXPECT_GE(s.adjacent.capacity(), 8u);
    }
}

TEST(StandOptions, NewIdsOnlyGrow) {
    EXPECT_EQ(gf_nextOptionId({}), 1u);
    // The last option (id 9 before it) was freed: the new id passes every id given.
    const std::vector<StandOption> options{optionOf("A", 1, {1}, 9), optionOf("B", 1, {1}, 5),
                                           optionOf("C", 1, {1}, 0)};
    // With ids 9, 5 and 0 the result, 10, is one past the largest, not past the last (0) or the
    // count (3).
    EXPECT_EQ(gf_nextOptionId(options), 10u);
}

TEST(StandOptions, RecordingAddsOneOptionPerAircraftDayHalfHourAndCallsign) {
    // The last option has id 5, an earlier one 9.
    std::vector<StandOption> options{optionOf("EARLIER", 1, {3}, 9), optionOf("LAST", 1, {3}, 5)};
    const AircraftData ac = aircraft("DAIBL");
    // Ids 9 and 5 give 10. The trailing underscore is cut, so the next call finds the same
    // aircraft, day, half hour and callsign and adds nothing; the empty-key call adds nothing
    // either, leaving three options.
    EXPECT_EQ(gf_recordStandOption(options, ac, kSoftOption, slot(2, 20), "DLH4AB_", "DAIBL"), 10u);
    EXPECT_EQ(gf_recordStandOption(options, ac, kSoftOption, slot(2, 20), "DLH4AB", "DAIBL"), std::nullopt);
    EXPECT_EQ(gf_recordStandOption(options, ac, kSoftOption, slot(2, 20), "DLH4AB", ""), std::nullopt);
    ASSERT_EQ(options.size(), 3u);
    const StandOption& o = options.back();
    EXPECT_EQ(o.key, "DAIBL");
    EXPECT_EQ(o.callsign, "DLH4AB");
    EXPECT_EQ(o.coupledCallsign, "");
    EXPECT_EQ(o.airline, "DLH");
    EXPECT_EQ(o.type, "A320");
    EXPECT_EQ(o.slots, halfHoursOf({20}));
    EXPECT_EQ(o.weekday, 2u);
    EXPECT_EQ(o.scheduled, 0u);
    EXPECT_EQ(o.kind, kSoftOption);
    // Another callsign, half hour or day is a new option.
    EXPECT_EQ(gf_recordStandOption(options, ac, kRealOption, slot(2, 20), "DLH4CD", "DAIBL"), 11u);
    EXPECT_EQ(gf_recordStandOption(options, ac, kRealOption, slot(2, 21), "DLH4AB", "DAIBL"), 12u);
    EXPECT_EQ(gf_recordStandOption(options, ac, kRealOption, slot(3, 20), "DLH4AB", "DAIBL"), 13u);
}

TEST(StandOptions, TheDatabaseRecordOfTheKeyNamesAirlineAndType) {
    // The key's database record gives the type, and its third field, when set, replaces the
    // airline: DAIXA gives DLH A359, DAIXB CFG A359, not the aircraft's A320.
    dbaseRegcodes["DAIXA"] = RegcodeRecord{"DLH", "A359", "", false};
    dbaseRegcodes["DAIXB"] = RegcodeRecord{"DLH", "A359", "CFG", false};
    std::vector<StandOption> options;
    gf_recordStandOption(options, aircraft("DAIXA"), kRealOption, slot(1, 1), "X", "DAIXA");
    gf_recordStandOption(options, aircraft("DAIXB"), kRealOption, slot(1, 1), "X", "DAIXB");
    // dbaseRegcodes is global; the entries go before any assertion, so a failed one leaves none
    // behind.
    dbaseRegcodes.erase("DAIXA");
    dbaseRegcodes.erase("DAIXB");
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(options[0].airline + " " + options[0].type, "DLH A359");
    EXPECT_EQ(options[1].airline + " " + options[1].type, "CFG A359");
}

TEST(StandOptions, HalfHoursOutsideTheDayThrowOrAreLogged) {
    std::vector<StandOption> options{optionOf("DAIBL", 1, {3}, 1)};
    const AircraftData ac = aircraft("DAIBL");
    // Half hour 48 lies past 47 and -1 below 0; both throw.
    expectInvalidPosition([&] { gf_recordStandOption(options, ac, kRealOption, slot(1, 48), "X", "DAIBL"); });
    expectInvalidPosition([&] { gf_optionUsedAroundHalfHour(slot(1, 48), "DAIBL", options[0]); });
    expectInvalidPosition([&] { gf_optionUsedAroundHalfHour(slot(1, -1), "DAIBL", options[0]); });
    std::vector<int32_t> list{48, 4};
    // The list form skips 48 but still adds 4 to option 1; id 7 names no option and changes
    // nothing.
    EXPECT_FALSE(updateOptions(options, list, 1));
    EXPECT_EQ(options[0].slots, halfHoursOf({3, 4}));
    std::vector<int32_t> missing{5};
    EXPECT_FALSE(updateOptions(options, missing, 7));
}

TEST(StandOptions, ACallsignFillsTheFirstThenTheCoupledPlace) {
    std::vector<StandOption> options{optionOf("DAIBL", 1, {3}, 4)};
    const struct {
        const char* callsign;
        const char* first;
        const char* coupled;
    } steps[] = {
        {"", "", ""},          {"_", "", ""},           {"DLH1_", "DLH1", ""},   {"DLH1", "DLH1", ""},
        {"DLH2", "DLH1", "DLH2"}, {"DLH2_", "DLH1", "DLH2"}, {"DLH3", "DLH1", "DLH3"}, {"DLH1", "DLH1", "DLH3"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.callsign);
        // The steps run on one option in turn: empty and '_' change nothing, a trailing '_' is
        // cut, the first callsign fills the first place, a second the coupled place, a third
        // replaces the coupled one, and one equal to the first leaves both.
        lf_addCallsignToOption(options, 4, s.callsign);
        lf_addCallsignToOption(options, 5, "ELSEWHERE");  // no such option
        EXPECT_EQ(options[0].callsign, s.first);
        EXPECT_EQ(options[0].coupledCallsign, s.coupled);
    }
}

TEST(StandOptions, UsedAroundAHalfHourLooksOneEitherSideAcrossMidnight) {
    const struct {
        std::initializer_list<int> halfHours;
        int32_t asked;
        bool used;
    } cases[] = {
        {{47}, 0, true}, {{1}, 0, true},  {{2}, 0, false},  {{46}, 0, false},
        {{0}, 47, true}, {{46}, 47, true}, {{45}, 47, false}, {{1}, 47, false},
    };
    // Half hours wrap at midnight: asked 0 counts 47 and 1 but not 46 or 2; asked 47 counts 46 and
    // 0 but not 45 or 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        const StandOption o = optionOf("DAIBL", 3, c.halfHours, 1);
        EXPECT_EQ(gf_optionUsedAroundHalfHour(slot(3, c.asked), "DAIBL", o), c.used);
    }
    // The weekday and key must match too, and neither a soft option nor one with id 0 counts.
    const StandOption o = optionOf("DAIBL", 3, {10}, 1);
    EXPECT_FALSE(gf_optionUsedAroundHalfHour(slot(4, 10), "DAIBL", o));
    EXPECT_FALSE(gf_optionUsedAroundHalfHour(slot(3, 10), "DAIBM", o));
    EXPECT_FALSE(gf_optionUsedAroundHalfHour(slot(3, 10), "DAIBL", optionOf("DAIBL", 3, {10}, 1, kSoftOption)));
    EXPECT_FALSE(gf_optionUsedAroundHalfHour(slot(3, 10), "DAIBL", optionOf("DAIBL", 3, {10}, 0)));
}

TEST(StandOptions, AMatchNeedsAUsedRealOptionAndACallsignOrAirlineAndType) {
    StandOption o = optionOf("DAIBL", 1, {3}, 1);
    o.callsign = "DLH1";
    o.coupledCallsign = "DLH2";
    o.airline = "DLH";
    o.type = "A320";
    AircraftStrings other;
    other.airline = "AFR";
    other.type = "A320";
    EXPECT_TRUE(gf_optionMatchesAircraft("DLH1", other, o));
    EXPECT_TRUE(gf_optionMatchesAircraft("DLH2", other, o));
    // A match is by either stored callsign, else by airline and type together: AFR A320 lacks the
    // airline, while aircraft("X") is DLH A320.
    EXPECT_FALSE(gf_optionMatchesAircraft("AFR1", other, o));
    EXPECT_TRUE(gf_optionMatchesAircraft("AFR1", aircraft("X"), o));
    // Soft options and id 0 never match, even by callsign.
    o.kind = kSoftOption;
    EXPECT_FALSE(gf_optionMatchesAircraft("DLH1", other, o));
    o.kind = kRealOption;
    o.optionId = 0;
    EXPECT_FALSE(gf_optionMatchesAircraft("DLH1", other, o));
}

TEST(StandOptions, TheStaticParkingPredicatesStopAtTheirBounds) {
    const AircraftData ac = aircraft("DAIBL");
    StandOption o = optionOf("DAIBL", 2, {5}, 1);
    o.airline = ac.airline;
    o.type = ac.type;
    // Looks back from half hour 10 by the count: 10 - 5 = 5 reaches the option's half hour 5, 10 -
    // 4 = 6 does not; a count of 0 checks the half hour itself.
    EXPECT_TRUE(lf_optionUsedBefore(ac, 2, 10, 5, o));
    EXPECT_FALSE(lf_optionUsedBefore(ac, 2, 10, 4, o));
    EXPECT_TRUE(lf_optionUsedBefore(ac, 2, 5, 0, o));
    EXPECT_FALSE(lf_optionUsedBefore(ac, 2, 4, 40, o));  // down to 0 only
    // Day, key and type must all match.
    EXPECT_FALSE(lf_optionUsedBefore(ac, 3, 10, 5, o));
    EXPECT_FALSE(lf_optionUsedBefore(aircraft("DAIBM"), 2, 10, 5, o));
    AircraftData otherType = ac;
    otherType.type = "A321";
    EXPECT_FALSE(lf_optionUsedBefore(otherType, 2, 10, 5, o));

    const StandOption late = [&] {
        StandOption l = optionOf("DAIBL", 2, {40}, 1);
        l.airline = ac.airline;
        l.type = ac.type;
        return l;
    }();
    // Checks from half hour 47 - n to 47: with the option at 40, n = 7 starts at 40 and counts, n
    // = 6 starts at 41 and does not; a negative n finds nothing.
    EXPECT_TRUE(lf_optionUsedLateInDay(ac, 2, 7, late));
    EXPECT_FALSE(lf_optionUsedLateInDay(ac, 2, 6, late));
    EXPECT_FALSE(lf_optionUsedLateInDay(ac, 2, -1, late));
    StandOption early = late;
    early.slots = halfHoursOf({0});
    // At half hour 0, n = 47 starts the window at 0, a larger n stays at 0, and n = 46 starts at
    // 1.
    EXPECT_TRUE(lf_optionUsedLateInDay(ac, 2, 47, early));
    EXPECT_TRUE(lf_optionUsedLateInDay(ac, 2, 100, early));
    EXPECT_FALSE(lf_optionUsedLateInDay(ac, 2, 46, early));
}

TEST(StandOptions, TheLearningStepSpreadsTheHalfHoursSinceTheStamp) {
    // A stay learns while the half hours since its stamp stay below the window, 6 normally, 8
    // heavy, 12 cargo: 10 to 13 fills 10 to 13, 10 to 16 and heavy 10 to 18 do not, and a now
    // before the stamp counts as a week later.
    const struct {
        const char* what;
        int64_t stamp, now;
        bool cargo, heavy;
        bool learned;
        uint64_t oldSlots;  // of the stay's option afterwards
        uint64_t newSlots;  // of an option added for the new day (0: none)
    } cases[] = {
        {"same half hour", slot(3, 10), slot(3, 10), false, false, true, halfHoursOf({10}), 0},
        {"three later", slot(3, 10), slot(3, 13), false, false, true, halfHoursOf({10, 11, 12, 13}), 0},
        {"window of 6", slot(3, 10), slot(3, 16), false, false, false, halfHoursOf({10}), 0},
        {"heavy window of 8", slot(3, 10), slot(3, 17), false, true, true, halfHoursOf({10, 11, 12, 13, 14, 15, 16, 17}), 0},
        {"heavy beyond 8", slot(3, 10), slot(3, 18), false, true, false, halfHoursOf({10}), 0},
        {"cargo window of 12", slot(3, 10), slot(3, 21), true, false, true,
         halfHoursOf({10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}), 0},
        {"earlier is a week on", slot(3, 11), slot(3, 10), false, false, false, halfHoursOf({11}), 0},
        {"Sunday 46 to Monday 1", slot(7, 46), slot(1, 1), false, false, true, halfHoursOf({46, 47}),
         halfHoursOf({0, 1})},
        {"47 to 1 of the next day", slot(4, 47), slot(5, 1), false, false, true, halfHoursOf({47}),
         halfHoursOf({0, 1})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AircraftData ac = aircraft("DAIBL", "DLH7");
        ac.cargo = c.cargo;
        if (c.heavy) ac.sizeCategory = static_cast<uint32_t>(SizeCategory::Heavy);
        // Option 9 has another key, yet the added option gets 10, one past the largest id.
        std::vector<StandOption> options{optionOf("OTHER", 1, {1}, 9),
                                         optionOf("DAIBL", static_cast<uint32_t>(gf_weekdayOf(c.stamp)),
                                                  {gf_halfHourOf(c.stamp)}, 4, kSoftOption)};
        options[1].callsign = "DLH7";
        StandStay stay{c.stamp, 4};
        EXPECT_EQ(lf_learnStandOption(c.now, options, 4, stay, ac, "DAIBL", kSoftOption), c.learned);
        EXPECT_EQ(options[1].slots, c.oldSlots);
        // Across midnight the stay's option takes the half hours up to 47 and an option for the
        // new day, with the callsign and kind copied, takes the rest from 0: Sunday 46 to Monday 1
        // gives 46, 47 and 0, 1, and the stay moves onto the new option.
        if (c.newSlots == 0) {
            EXPECT_EQ(options.size(), 2u);
            EXPECT_EQ(stay.optionId, 4u);
        } else {
            ASSERT_EQ(options.size(), 3u);
            const StandOption& added = options[2];
            EXPECT_EQ(added.optionId, 10u);
            EXPECT_EQ(added.weekday, static_cast<uint32_t>(gf_weekdayOf(c.now)));
            EXPECT_EQ(added.slots, c.newSlots);
            EXPECT_EQ(added.callsign, "DLH7");
            EXPECT_EQ(added.kind, kSoftOption);
            EXPECT_EQ(stay.optionId, 10u);
        }
        // The stamp moves to now only when learned, so a step not learned still counts from the
        // old stamp.
        EXPECT_EQ(stay.stamp, c.learned ? c.now : c.stamp);
    }
    // No option to learn into: nothing to do.
    std::vector<StandOption> none;
    StandStay stay{slot(1, 1), 0};
    // Option id 0 with no options returns true and adds none.
    EXPECT_TRUE(lf_learnStandOption(slot(1, 3), none, 0, stay, aircraft("DAIBL"), "DAIBL", kSoftOption));
    EXPECT_TRUE(none.empty());
}

TEST(StandOptions, AWalkBackCrossesMidnightIntoSunday) {
    std::vector<int32_t> list;
    // Lists four half hours back from half hour 1, the start included, wrapping past 0 to 47.
    lf_walkBackHalfHours(list, 4, slot(1, 1));
    EXPECT_EQ(list, (std::vector<int32_t>{1, 0, 47, 46}));
}

}  // namespace
}  // namespace vorn
