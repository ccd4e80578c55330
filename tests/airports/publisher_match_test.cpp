/*
 * Tests two matching helpers. One is a case-insensitive substring test, where an empty part is
 * found in any text. The other is a case-sensitive match of an airport code at the start of an
 * entry, which reads the stand count after the code, keeps the count and logs a warning when no
 * number follows.
 */
#include "airports/publisher_match.h"

#include <gtest/gtest.h>

#include "support/settings_file.h"

namespace vorn {
namespace {

TEST(PublisherMatchTest, ContainsIgnoringCase) {
    const struct {
        const char* text;
        const char* part;
        bool contains;
    } cases[] = {
        {"FlyTampa Amsterdam", "", true},       {"", "", true},           {"", "a", false},
        {"FlyTampa Amsterdam", "TAMPA", true},  {"flytampa", "FlyTampa", true},
        {"ORBX", "orbx global", false},         {"Aerosoft", "soft!", false}, {"Drzewiecki", "ZEW", true},
    };
    for (const auto& c : cases) EXPECT_EQ(gf_containsNoCase(c.text, c.part), c.contains) << c.text << " / " << c.part;
}

using MatchIdentTest = test::SettingsFileTest;

// "EHAM12ab" reads 12 and stops at the letters, while "EHAMx12" and a bare "EHAM" still match but
// keep 7 and log.
TEST_F(MatchIdentTest, IdentifierWithStandCount) {
    const struct {
        const char* entry;
        bool matches;
        int32_t count;  // after the call; 7 = unchanged
        bool logged;
    } cases[] = {
        {"EHAM212", true, 212, false}, {"EHAM", true, 7, true},  {"EHAMx12", true, 7, true},
        {"EHAM 35", true, 35, false},  {"EHAM12ab", true, 12, false}, {"EHA", false, 7, false},
        {"LSZH212", false, 7, false},  {"eham212", false, 7, false},
    };
    for (const auto& c : cases) {
        markLog();
        int32_t count = 7;
        EXPECT_EQ(lf_matchIdentWithCount("FlyTampa", "EHAM", count, c.entry), c.matches) << c.entry;
        EXPECT_EQ(count, c.count) << c.entry;
        // The expected warning names the publisher, the code and the whole entry.
        const std::string warning = std::string("===> FlyTampa EHAM ") + c.entry + " invalid number";
        EXPECT_EQ(logHas(warning), c.logged) << c.entry;
    }
}

}  // namespace
}  // namespace vorn
