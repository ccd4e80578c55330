// The aircraft.cfg line readers against std::regex with the patterns they
// stand for, on short lines (std::regex recurses per character and overflows
// a thread's stack on long ones, which the readers must survive).
#include "aircraft/cfg_keys.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

namespace vorn {
namespace {

// A key name with the case-insensitive regex its reader must agree with; group 2 of the regex is
// the value.
struct Pattern {
    std::string key;
    std::regex regex;
};

const std::vector<Pattern>& keyPatterns() {
    static const std::vector<Pattern> patterns = [] {
        std::vector<Pattern> list;
        for (const char* key : {"title", "sim", "model", "texture", "atc_model", "atc_id", "atc_parking_codes",
                                "atc_parking_types"})
            list.push_back({key, std::regex(std::string("\\s*(") + key + ")\\s*=\\s*(.*\\S)\\s*",
                                            std::regex::ECMAScript | std::regex::icase)});
        return list;
    }();
    return patterns;
}

const std::regex& headerPattern() {
    // The header allows optional blanks, then [fltsim. in any case, digits as group 2, ], and
    // optional blanks.
    static const std::regex pattern("\\s*(\\[fltsim\\.)(\\d+)\\]\\s*", std::regex::ECMAScript | std::regex::icase);
    return pattern;
}

std::string group2(const std::string& line, const std::regex& pattern) {
    std::smatch match;
    // No full match gives an empty string, so a reader must return empty for every line its
    // pattern rejects.
    return std::regex_match(line, match, pattern) ? match[2].str() : std::string();
}

// Every reader answers as its pattern does.
void expectSameAsPatterns(const std::string& line) {
    for (const Pattern& pattern : keyPatterns())
        ASSERT_EQ(std::string(lf_matchKeyValue(line, pattern.key)), group2(line, pattern.regex))
            << pattern.key << " on \"" << line << '"';
    ASSERT_EQ(std::string(lf_matchFltsimHeader(line)), group2(line, headerPattern())) << '"' << line << '"';
}

TEST(CfgKeysTest, ReadersAgreeWithThePatternsOnTheEdgeCases) {
    // The lines include CR, vertical tab and form feed, which \s counts as blanks, and bytes such
    // as 0xE9 and 0xA0, where the readers must judge blanks as the regex does.
    const std::vector<std::string> lines{
        "[FLTSIM.12]", "  [FLTSIM.12]  ", "\t[fltsim.12]\r", "[Fltsim.x]", "[fltsim.x]", "[fltsim.3] ;comment",
        "; [fltsim.0]", "//[fltsim.1]", "[fltsim.]", "[fltsim.1]]", "[fltsim.007]", "[fltsim.99999999999]",
        "[fltsim .1]", "[ fltsim.1]", "Title = My Livery ", "title=", "title= ", "title=\t\r", "TITLE=A",
        "title\t=\tA B\t", "title = a\rb", "title = ab\r", "\rtitle=ab", "titles=x", "title==x", "title=x=y",
        " = x", "title", "=title", "title=;", "title=\v x \f", "model=", "model=2", "Model = \"\" ; model folder",
        "sim=SingleEngineProp", "texture=RED", "atc_id=N2095K", "atc_id = D-AIBL ; comment", "atc_id=", "atc_id ==x",
        "atc_model=C172N", "atc_model = \"TT:ATCCOM.AC_MODEL BA46.0.text\"", "atc_parking_codes=,BAW",
        "atc_parking_codes=BAWX, BAW", "atc_parking_types=GATE,CARGO", "atc_parking_types = gate , cargo ",
        "ATC_PARKING_TYPES=x", "   [General]", "// title=x", "atc_idx=1", "xtitle=1", "title=\xe9t\xe9",
        "\xa0title=x", "title=x\xa0"};
    for (const std::string& line : lines) expectSameAsPatterns(line);
}

TEST(CfgKeysTest, ReadersAgreeWithThePatternsOnRandomLines) {
    // A fixed seed makes the random lines the same on every run, so any failure can be repeated.
    std::mt19937 engine(20261212);
    // Single characters: blank, tab, CR, '=', ';', '[', ']', '.', '/', digits,
    // the letters of the keys.
    const std::string alphabet = " \t\r=;[]./0123456789titlesmodexurc_pkngyfTITLESMODEXURC_PKNGYF";
    for (int i = 0; i < 4000; ++i) {
        // Lines of 0 to 19 characters keep std::regex within the thread's stack.
        std::string line(engine() % 20, ' ');
        for (char& c : line) c = alphabet[engine() % alphabet.size()];
        expectSameAsPatterns(line);
    }
    // Pieces that often make a key line, a header or almost one.
    const std::vector<std::string> pieces{" ",     "\t",     "\r",   "=",      ";",      "[",   "]",     ".",
                                          "/",     "1",      "42",   "x",      "A B",    "title", "TiTlE", "sim",
                                          "model", "atc_id", "atc_parking_codes", "texture", "[fltsim.", "[FLTSIM.",
                                          "fltsim", "atc_model", "\n", "\v"};
    for (int i = 0; i < 4000; ++i) {
        std::string line;
        // Zero to seven pieces, so empty lines are tried too.
        for (int n = static_cast<int>(engine() % 8); n > 0; --n) line += pieces[engine() % pieces.size()];
        expectSameAsPatterns(line);
    }
}

TEST(CfgKeysTest, KeyReadersGiveTheValue) {
    std::string value = "old";
    EXPECT_FALSE(lf_readTitle("title=", value));
    EXPECT_EQ(value, "old");  // unchanged without a value
    // The value is trimmed at both ends, so 'My Livery ' becomes 'My Livery'.
    EXPECT_TRUE(lf_readTitle("Title = My Livery ", value));
    EXPECT_EQ(value, "My Livery");
    EXPECT_TRUE(lf_readAtcId("atc_id = D-AIBL ; comment", value));
    EXPECT_EQ(value, "D-AIBL ; comment");  // the comment belongs to the value
    // Parking codes keep only the first comma-separated field, trimmed.
    EXPECT_TRUE(lf_readAtcParkingCodes("atc_parking_codes=BAWX, BAW", value));
    EXPECT_EQ(value, "BAWX");
    EXPECT_TRUE(lf_readAtcParkingCodes("atc_parking_codes= ,BAW", value));
    EXPECT_EQ(value, "");  // the first field of a value that begins with a comma
    // lf_readAtcModel returns the value itself, empty when there is none.
    EXPECT_EQ(lf_readAtcModel("ATC_MODEL = B77W"), "B77W");
    EXPECT_EQ(lf_readAtcModel("atc_model="), "");
}

TEST(CfgKeysTest, SectionNumbers) {
    // The cases show three results. A whole-line header gives its digits as written, 007 and
    // numbers beyond 32 bits included. A line holding [fltsim. or [FLTSIM. in exactly that case
    // and no // gives 10000. Anything else gives empty, as do the mixed-case [Fltsim.x] and
    // [General].
    const std::vector<std::pair<std::string, std::string>> cases{
        {"[FLTSIM.12]", "12"},  {"  [FLTSIM.12]  ", "12"},    {"[Fltsim.x]", ""},          {"[fltsim.x]", "10000"},
        {"[fltsim.3] ;x", "10000"}, {"; [fltsim.0]", "10000"}, {"//[fltsim.1]", ""},       {"// [FLTSIM.1]", ""},
        {"/[fltsim.1]", "10000"},   {"[fltsim.007]", "007"},      {"[General]", ""},           {"title=[FLTSIM.2", "10000"},
        {"[fltsim.99999999999]", "99999999999"}};
    for (const auto& [line, number] : cases) EXPECT_EQ(lf_readFltsimNumber(line), number) << line;
}

TEST(CfgKeysTest, DuplicateKeyTestsAreCaseSensitiveSubstrings) {
    // lf_hasAtcIdKey needs atc_id= with no blank before '=', anywhere in the line, even after //.
    // The parking keys are found without the '='. Upper case never matches.
    EXPECT_TRUE(lf_hasAtcIdKey("//atc_id=N1"));
    EXPECT_FALSE(lf_hasAtcIdKey("atc_id =N1"));
    EXPECT_FALSE(lf_hasAtcIdKey("ATC_ID=N1"));
    EXPECT_TRUE(lf_hasAtcParkingTypesKey("x atc_parking_types"));
    EXPECT_FALSE(lf_hasAtcParkingTypesKey("ATC_PARKING_TYPES=GATE"));
    EXPECT_TRUE(lf_hasAtcParkingCodesKey("atc_parking_codes = BAW"));
}

}  // namespace
}  // namespace vorn
