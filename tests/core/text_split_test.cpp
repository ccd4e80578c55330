#include "core/text_split.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using Fields = std::vector<std::string>;

TEST(TextSplitTest, Trim) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""}, {" \t\r\n", ""}, {"a", "a"}, {" \ta b\r\n", "a b"}, {"\va\v", "\va\v"},  // only the four
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(gf_trim(in), out) << in;
}

TEST(TextSplitTest, SplitTrim) {
    const struct {
        std::string_view text;
        char delimiter;
        Fields fields;
    } cases[] = {
        {"", ',', {}},
        {" a, b ,,", ',', {"a", "b", "", ""}},
        {"a", ',', {"a"}},
        {",", ',', {"", ""}},
        {" x ; y", ';', {"x", "y"}},
        {"a,b", ';', {"a,b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(gf_splitTrim(c.text, c.delimiter), c.fields) << c.text;
    EXPECT_EQ(gf_splitByComma(" DLH , BAW"), (Fields{"DLH", "BAW"}));
}

TEST(TextSplitTest, CommaTokensAsSetAndSortedList) {
    const struct {
        std::string_view text;
        Fields sorted;
    } cases[] = {
        {"", {}},
        {"b, a ,b", {"a", "b"}},
        {"a,,c,", {"", "a", "c"}},
        {"Z,a,B", {"B", "Z", "a"}},  // byte-wise
    };
    for (const auto& c : cases) {
        const std::set<std::string> set = gf_commaTokensToSet(c.text);
        EXPECT_EQ(Fields(set.begin(), set.end()), c.sorted) << c.text;
        Fields list{"left over"};
        gf_commaTokensToSet(c.text, list);
        EXPECT_EQ(list, c.sorted) << c.text;
    }
}

TEST(TextSplitTest, SplitLineTrim) {
    const std::pair<std::string, std::string> cases[] = {
        {" a , b ", "a,b"},
        {"a,b", "a,b"},
        {"a\t,b", "a,b"},
        {"a b", "a b"},
        {"a, ,b", "a,,b"},
        {" ", ""},
        {"", ""},
    };
    for (const auto& [in, out] : cases) {
        std::string text = in;
        gf_splitLineTrim(text);
        EXPECT_EQ(text, out) << in;
    }
}

TEST(TextSplitTest, Comparisons) {
    EXPECT_TRUE(gf_equalsUpper("B738", "b738"));
    EXPECT_TRUE(gf_equalsUpper("ABC", "ABC"));
    EXPECT_TRUE(gf_equalsUpper("", ""));
    EXPECT_FALSE(gf_equalsUpper("abc", "abc"));
    EXPECT_FALSE(gf_equalsUpper("AB", "abc"));
    EXPECT_FALSE(gf_equalsUpper("\xC4", "\xE4"));  // single bytes above ASCII are left as they are

    EXPECT_TRUE(gf_compareStrings("DLH123", "DLH123*"));
    EXPECT_TRUE(gf_compareStrings("", "*"));
    EXPECT_FALSE(gf_compareStrings("DLH123", "DLH123"));
    EXPECT_FALSE(gf_compareStrings("DLH123", "DLH123**"));
    EXPECT_FALSE(gf_compareStrings("DLH123", "DLH124*"));
    EXPECT_FALSE(gf_compareStrings("DLH123*", "DLH123"));
}

}  // namespace
}  // namespace vorn
