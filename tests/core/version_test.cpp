#include "core/version.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/settings_file.h"

namespace vorn {
namespace {

class VersionDataTest : public test::SettingsFileTest {};

TEST_F(VersionDataTest, ParsesDottedTextAndJsonAndSurvivesGarbage) {
    struct Row {
        std::string text;
        VersionData expected;
        bool logged;
    };
    const std::vector<Row> rows{
        {"11.0.2", {11, 0, 2}, false},
        {"1-2-3", {1, 2, 3}, false},
        {"12345", {1, 3, 5}, false},
        {"11.10.0", {11, 10, 0}, false},
        {"", {0, 0, 0}, false},
        {R"({"major":2})", {2, 0, 0}, false},
        {R"({"major":1,"minor":4,"patch":7,"other":"x"})", {1, 4, 7}, false},
        {"[1,2,3]", {0, 0, 0}, false},
        {"abc", {0, 0, 0}, true},
        {"1.2.3.4", {0, 0, 0}, true},
        {" 1.2.3", {0, 0, 0}, true},
        {"1.99999999999.3", {1, 0, 0}, true},
        {R"({"major":3,"minor":"x"})", {3, 0, 0}, true},
        {R"({"major":1.5})", {0, 0, 0}, true},
        {std::string(100000, '1'), {0, 0, 0}, true},
        {std::string(100000, '['), {0, 0, 0}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text.substr(0, 40));
        const size_t before = newLogLines().size();
        const VersionData version(r.text);
        EXPECT_EQ(version, r.expected) << gf_versionToString(version);
        const auto lines = newLogLines();
        const bool logged = lines.size() > before && lines.back().rfind("VersionData exception: ", 0) == 0;
        EXPECT_EQ(logged, r.logged);
    }
}

TEST(VersionOrderTest, ComparesNumbersNotText) {
    EXPECT_GT((VersionData{11, 10, 0}), (VersionData{11, 9, 9}));
    EXPECT_GT((VersionData{12, 0, 0}), (VersionData{11, 99, 99}));
    EXPECT_LT((VersionData{11, 0, 1}), (VersionData{11, 0, 2}));
    EXPECT_EQ(gf_versionToString({11, 0, 2}), "11.0.2");
    EXPECT_EQ(gf_versionToString(programVersion), "11.0.2");
}

}  // namespace
}  // namespace vorn
