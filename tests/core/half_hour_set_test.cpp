#include "core/half_hour_set.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/log.h"
#include "support/files.h"

namespace vorn {
namespace {

HalfHourSet setOf(std::initializer_list<size_t> slots) {
    HalfHourSet set;
    for (const size_t slot : slots) set.set(slot);
    return set;
}

TEST(HalfHourSetTest, TextRoundTrip) {
    const std::pair<HalfHourSet, std::string_view> cases[] = {
        {setOf({3, 17, 47}), "3,17,47"},
        {setOf({}), ""},
        {setOf({0}), "0"},
        {HalfHourSet().set(), "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,"
                              "32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47"},
    };
    for (const auto& [set, text] : cases) {
        EXPECT_EQ(gf_bitset2hours(set), text);
        EXPECT_EQ(gf_hours2bitset(text), set) << text;
    }
}

TEST(HalfHourSetTest, FieldsWithoutANumberSetNoBit) {
    const std::pair<std::string_view, HalfHourSet> cases[] = {
        {"3,,5", setOf({3, 5})},
        {"x,4", setOf({4})},
        {"7x", setOf({7})},
        {" 8,9", setOf({9})},
        {"99999999999,1", setOf({1})},  // overflows 32 bits
        {",", setOf({})},
    };
    for (const auto& [text, set] : cases) EXPECT_EQ(gf_hours2bitset(text), set) << text;
}

TEST(HalfHourSetTest, SlotsOutsideTheDayThrowAndAreLogged) {
    gf_openLog();
    EXPECT_THROW(gf_hours2bitset("3,48"), std::out_of_range);
    EXPECT_THROW(gf_hours2bitset("-1"), std::out_of_range);
    for (const int64_t outside : {-1, 48, 64}) {
        try {
            gf_halfHourBit(outside);
            ADD_FAILURE() << outside;
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "invalid bitset position");
        }
    }
    try {
        gf_hours2bitset("3,48");
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid bitset position");
    }
    EXPECT_EQ(gf_halfHourBit(47), uint64_t{1} << 47);
    EXPECT_TRUE(gf_hasHalfHour(uint64_t{1} << 47, 47));
    EXPECT_NO_THROW(gf_hours2bitset("1,x"));
    const std::string log = test::readFile("Log.txt");
    EXPECT_NE(log.find("===> gf_hours2bitset invalid hour '48' in 3,48\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("===> gf_hours2bitset invalid hour '-1' in -1\r\n"), std::string::npos);
    EXPECT_NE(log.find("===> gf_hours2bitset invalid hour 'x' in 1,x\r\n"), std::string::npos);
}

}  // namespace
}  // namespace vorn
