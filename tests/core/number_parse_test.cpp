#include "core/number_parse.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <stdexcept>
#include <string>

namespace vorn {
namespace {

TEST(NumberParseTest, ReadsTheNumberAtTheStart) {
    const std::pair<std::string_view, double> cases[] = {
        {"47.458056", 47.458056}, {"-93.221802", -93.221802}, {"  \t8.5", 8.5}, {"+12", 12.0}, {"1e3", 1000.0},
        {"-11", -11.0},           {"12abc", 12.0},            {"3.5 ft", 3.5},  {".5", 0.5},   {"0x1A", 0.0},
    };
    for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(gf_textToDouble(text), value) << text;
    EXPECT_TRUE(std::isinf(gf_textToDouble("inf")));
    EXPECT_TRUE(std::isnan(gf_textToDouble("nan")));
}

TEST(NumberParseTest, ThrowsTheStandardTexts) {
    for (const std::string_view text : {"", "   ", "abc", "+", "-", "+-1", ",5", "++1"}) {
        try {
            gf_textToDouble(text);
            ADD_FAILURE() << "no error for '" << text << "'";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "invalid stod argument") << text;
        }
    }
    for (const std::string_view text : {"1e400", "-1e400"}) {
        try {
            gf_textToDouble(text);
            ADD_FAILURE() << "no error for '" << text << "'";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "stod argument out of range") << text;
        }
    }
}

TEST(NumberParseTest, ADecimalCommaLocaleChangesNothing) {
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    // Where the machine has none of them, the C locale stays.
    for (const char* name : {"de_DE.UTF-8", "de_DE", "German_Germany.1252", "German"})
        if (std::setlocale(LC_NUMERIC, name) != nullptr) break;
    EXPECT_DOUBLE_EQ(gf_textToDouble("52.308601"), 52.308601);
    EXPECT_DOUBLE_EQ(gf_textToDouble("4,75"), 4.0);
    std::setlocale(LC_NUMERIC, before.c_str());
}

}  // namespace
}  // namespace vorn
