#include "core/number_text.h"

#include <gtest/gtest.h>

#include <gsl/narrow>
#include <limits>

namespace vorn {
namespace {

TEST(NumberTextTest, NumberText) {
    const std::pair<float, std::string_view> cases[] = {
        {24.0f, "24"}, {0.5f, "0.5"}, {0.0f, "0"}, {-3.0f, "-3"}, {2.3f, "2.3"}, {12.75f, "12.8"}, {-0.5f, "-0.5"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(gf_numberText(value), text) << value;
}

TEST(NumberTextTest, PluralSuffixes) {
    const std::pair<uint64_t, std::string_view> unsignedCases[] = {
        {0, "s"}, {1, ""}, {2, "s"}, {uint64_t{1} << 63, ""}, {std::numeric_limits<uint64_t>::max(), ""},
        {(uint64_t{1} << 63) - 1, "s"},
    };
    for (const auto& [count, suffix] : unsignedCases) EXPECT_EQ(gf_pluralSuffix(count), suffix) << count;

    const std::pair<int32_t, std::string_view> signedCases[] = {{0, "s"}, {1, ""}, {2, "s"}, {-1, ""}, {-5, ""}};
    for (const auto& [count, suffix] : signedCases) EXPECT_EQ(gf_pluralSuffixInt(count), suffix) << count;
}

TEST(NumberTextTest, Percent) {
    const struct {
        int64_t part, whole;
        int32_t percent;
    } cases[] = {
        {1, 3, 33}, {2, 3, 67}, {5, 0, 0}, {5, -2, 0}, {0, 7, 0}, {1, 2, 50}, {-1, 3, -33}, {7, 7, 100},
        {21474836, 1, 2147483600},
    };
    for (const auto& c : cases) EXPECT_EQ(gf_percent(c.part, c.whole), c.percent) << c.part << "/" << c.whole;

    EXPECT_THROW(gf_percent(21474837, 1), gsl::narrowing_error);
    EXPECT_THROW(gf_percent(-21474837, 1), gsl::narrowing_error);
    EXPECT_THROW(gf_percent(std::numeric_limits<int64_t>::max(), 1), gsl::narrowing_error);
}

TEST(NumberTextTest, StarBannerLines) {
    const std::string stars34(34, '*');
    const struct {
        int32_t a, b;
        bool before, after;
        std::string_view text;
        std::string line;
    } cases[] = {
        {70, 0, false, false, "parameters", stars34 + " parameters " + stars34},
        {70, 10, false, true, "", std::string(80, '*') + "\n"},
        {69, 0, true, false, "", "\n" + std::string(70, '*')},  // rounded up to even
        {5, 0, true, true, "ab", "\n** ab **\n"},
        {4, 0, true, true, "ab", "ab\n"},  // no room: the text alone, no leading line feed
        {0, 0, false, false, "", ""},
        {-3, 0, false, false, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gf_starBannerLine(c.a, c.b, c.before, c.after, c.text), c.line) << c.a << "+" << c.b << c.text;
}

}  // namespace
}  // namespace vorn
