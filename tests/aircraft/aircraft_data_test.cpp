/*
 * Checks how an AircraftData is filled from a TrafficRecord and the type data set up by a
 * test::FakeTypeData, along with the helpers around it. These are the per-category tables for turn
 * rate, climb step and push speed, the name tables for status, phase and size category, the
 * airline taken from a callsign, callsign validity and the fixed-width texts used in logs. Lookups
 * outside a table are expected to throw std::out_of_range with the message of unordered_map::at,
 * so an out-of-range category never turns into a default value.
 */
#include <cmath>
#include <stdexcept>

#include <gtest/gtest.h>

#include "aircraft/aircraft_data.h"
#include "aircraft/size_category_name.h"
#include "core/geometry.h"
#include "support/traffic_input.h"

namespace vorn {
namespace {

// The B744 entry is Heavy, size category 3, whose ticks and turn rate are fixed per category. Only
// the two pitches vary between constructions, so the same record is built 64 times.
TEST(AircraftData, HeavyGetsItsCategoryValuesWithJitteredPitches) {
    const test::FakeTypeData types({{"B744", {SizeCategory::Heavy, 0.0173}}});
    TrafficRecord record;
    record.type = "B744";
    record.callsign = "BAW123";
    record.registration = "G-CIVA";
    // The sign of each jitter is drawn at random: over many aircraft both show up.
    bool rotationSeen[2] = {false, false}, climbSeen[2] = {false, false};
    for (int i = 0; i < 64; ++i) {
        const AircraftData d(record);
        EXPECT_EQ(d.sizeCategory, 3u);
        EXPECT_DOUBLE_EQ(d.halfWingspan, 0.0173);
        EXPECT_EQ(d.callsign, "BAW123");
        EXPECT_EQ(d.registration, "G-CIVA");
        EXPECT_EQ(d.flareTicks, 450u);
        EXPECT_EQ(d.derotationTicks, 450u);
        EXPECT_EQ(d.rotationTicks, 250u);
        EXPECT_EQ(d.climbPitchTicks, 400u);
        // The table holds degrees and the field holds radians, here 0.05 degrees times kDegToRad.
        EXPECT_DOUBLE_EQ(d.baseTurnRate, 0.05 * kDegToRad);
        const double rotation = d.rotationPitch / kDegToRad, climb = d.climbPitch / kDegToRad;
        // In degrees the rotation pitch is -5 moved by 0.125 either way, and the climb pitch is
        // -12.5 moved by 0.625, so each check accepts exactly the two signed results.
        ASSERT_TRUE(std::fabs(rotation + 5.125) < 1e-9 || std::fabs(rotation + 4.875) < 1e-9) << rotation;
        ASSERT_TRUE(std::fabs(climb + 13.125) < 1e-9 || std::fabs(climb + 11.875) < 1e-9) << climb;
        // The comparison converts to 0 or 1 and picks the slot: -5.125 marks slot 1 and -4.875
        // slot 0, and likewise -13.125 and -11.875 for the climb.
        rotationSeen[rotation < -5] = true;
        climbSeen[climb < -12.5] = true;
        EXPECT_TRUE(d.liveryTitle.empty());
        EXPECT_FALSE(d.cargo || d.fsltlLivery || d.coupledSearched);
    }
    // Fails only if some sign never appeared in the 64 constructions.
    EXPECT_TRUE(rotationSeen[0] && rotationSeen[1] && climbSeen[0] && climbSeen[1]);
    // Category 3 is Heavy, the sizeCategory checked above.
    EXPECT_DOUBLE_EQ(gf_maxClimbStepOf(3), 0.5);
    EXPECT_DOUBLE_EQ(gf_pushSpeedOf(3), 3.0);
}

// An empty FakeTypeData leaves XXXX unknown, so it falls to category 0 with no wingspan and the
// 250 flare ticks of that category, against 450 for Heavy.
TEST(AircraftData, UnknownTypeIsLightWithTheDatabaseAnswer) {
    const test::FakeTypeData types({});
    TrafficRecord record;
    record.type = "XXXX";
    const AircraftData d(record);
    EXPECT_EQ(d.sizeCategory, 0u);
    EXPECT_EQ(d.halfWingspan, 0.0);
    EXPECT_EQ(d.flareTicks, 250u);
}

// Six is past the highest category, and each of the three functions must pass the table's key
// error on rather than answer with a default.
TEST(AircraftData, CategoryOutsideTheTablesThrowsTheKeyError) {
    for (auto f : {gf_baseTurnRateOf, gf_maxClimbStepOf, gf_pushSpeedOf}) {
        try {
            f(6);
            ADD_FAILURE();
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "invalid unordered_map<K, T> key");
        }
    }
}

TEST(AircraftData, NameTables) {
    EXPECT_EQ(gf_simStatusName(0), "buffer");
    EXPECT_EQ(gf_simStatusName(LiveAcStatus::removingfromsim), "removingfromsim");
    EXPECT_EQ(gf_phaseName(7), "birth");
    EXPECT_EQ(gf_phaseName(LiveAcPhase::take_off), "take_off");
    EXPECT_EQ(gf_sizeCategoryName(1), "Buzjets");
    // True only when f throws out_of_range with that message; returning normally counts as false.
    const auto throwsKeyError = [](auto f) {
        try {
            f();
        } catch (const std::out_of_range& e) {
            return std::string(e.what()) == "invalid unordered_map<K, T> key";
        }
        return false;
    };
    // Phases run 0 to 7 and statuses stop before 5, so the index just outside each end is tried, a
    // negative one included.
    EXPECT_TRUE(throwsKeyError([] { gf_phaseName(8); }));
    EXPECT_TRUE(throwsKeyError([] { gf_phaseName(-1); }));
    EXPECT_TRUE(throwsKeyError([] { gf_simStatusName(5); }));
    EXPECT_TRUE(throwsKeyError([] { gf_sizeCategoryName(6); }));
}

TEST(AircraftData, AirlineFromCallsign) {
    struct Case {
        const char* callsign;
        const char* airline;  // nullptr: none
    };
    // The cases show the airline taken upper-cased from three leading letters with something after
    // them ('baw123' gives BAW). Two letters, a bare three-letter word, an empty callsign or
    // letters mixed with digits give none.
    for (const Case& c : {Case{"baw123", "BAW"}, Case{"DLH4AB", "DLH"}, Case{"BA123", nullptr},
                          Case{"N123AB", nullptr}, Case{"ABC", nullptr}, Case{"", nullptr}, Case{"AB1C2", nullptr}}) {
        SCOPED_TRACE(c.callsign);
        const auto airline = gf_icaoAirlineFromCallsign(c.callsign);
        EXPECT_EQ(airline.has_value(), c.airline != nullptr);
        if (c.airline) {
            EXPECT_EQ(*airline, c.airline);
        }
        // gf_airlineFromCallsign reports whether it found an airline and only then overwrites the
        // field, so OLD survives every failing case.
        AircraftStrings s;
        s.callsign = c.callsign;
        s.airline = "OLD";
        EXPECT_EQ(gf_airlineFromCallsign(s), c.airline != nullptr);
        EXPECT_EQ(s.airline, c.airline ? c.airline : "OLD");
    }
}

TEST(AircraftData, ValidCallsign) {
    // The cases limit a valid callsign to one to eight characters and reject eight '@' signs, so
    // length alone does not decide.
    for (const auto& [callsign, valid] : std::vector<std::pair<std::string, bool>>{
             {"", false}, {"@@@@@@@@", false}, {"ABCDEFGHI", false}, {"ABCDEFGH", true}, {"N1", true}}) {
        AircraftStrings s;
        s.callsign = callsign;
        EXPECT_EQ(gf_hasValidCallsign(s), valid) << callsign;
    }
}

TEST(AircraftData, LogTexts) {
    AircraftStrings s;
    // With no field set the route text is eight blanks; with only an origin it becomes EGLL->
    // padded with three blanks.
    EXPECT_EQ(gf_routeText(s), "        ");
    s.origin = "EGLL";
    EXPECT_EQ(gf_routeText(s), "EGLL->   ");
    s.destination = "JFK";
    s.callsign = "BAW1";
    s.registration = "G-CIVA";
    s.airline = "BAW";
    s.type = "B744";
    EXPECT_EQ(gf_callsignText(s), "BAW1    ");
    EXPECT_EQ(gf_airlineTypeText(s), "BAW B744");
    // Callsign and registration each take nine columns in this text, so 'BAW1' gets five blanks
    // and 'G-CIVA' three.
    EXPECT_EQ(gf_liveAcText(s), "BAW1     G-CIVA   EGLL->JFK BAW B744");
    EXPECT_EQ(gf_liveAcLongText(s), "BAW1     G-CIVA BAW B744");
    EXPECT_EQ(gf_airlineTypeRegText(s), "BAW B744 G-CIVA");
    // Only airline and type count for gf_sameAirlineType: a different registration still matches,
    // a different type does not.
    AircraftStrings t = s;
    t.registration = "X";
    EXPECT_TRUE(gf_sameAirlineType(s, t));
    t.type = "B748";
    EXPECT_FALSE(gf_sameAirlineType(s, t));
}

}  // namespace
}  // namespace vorn
