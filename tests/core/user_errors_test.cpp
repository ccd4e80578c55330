// The user's guide explains every error number the program shows, and no
// other: its table of errors and the program's own table hold the same numbers.
#include "core/user_errors.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "support/files.h"

namespace vorn {
namespace {

constexpr std::string_view kGuide = "docs/USER-GUIDE.md";
constexpr std::string_view kErrorsHeading = "## Error numbers";

// The numbers in the first column of the table under the errors heading
// (the rows "| 41 | ... |"), up to the next heading of the same level.
std::multiset<int32_t> lf_guideErrorNumbers(const std::string& guide) {
    std::multiset<int32_t> numbers;
    std::istringstream lines(guide);
    std::string line;
    bool inSection = false;
    const std::regex row(R"(^\|\s*(\d+)\s*\|)");
    while (std::getline(lines, line)) {
        if (line.starts_with("## ")) inSection = line.starts_with(kErrorsHeading);
        std::smatch match;
        if (inSection && std::regex_search(line, match, row)) numbers.insert(std::stoi(match[1].str()));
    }
    return numbers;
}

TEST(UserErrorsTest, TheGuideHasOneLinePerErrorNumberOfTheProgram) {
    const std::string guide = test::readFile(test::sourcePath(kGuide));
    ASSERT_NE(guide.find(kErrorsHeading), std::string::npos) << kGuide;
    const std::multiset<int32_t> inGuide = lf_guideErrorNumbers(guide);
    const std::multiset<int32_t> inProgram(kUserErrorCodes.begin(), kUserErrorCodes.end());
    for (const int32_t code : inProgram) EXPECT_EQ(inGuide.count(code), 1u) << "error " << code;
    for (const int32_t code : inGuide) EXPECT_EQ(inProgram.count(code), 1u) << "error " << code << " in the guide only";
}

TEST(UserErrorsTest, ReadsTheNumbersOfTheErrorsTableOnly) {
    const std::string guide =
        "## Files\n| 7 | not an error |\n## Error numbers\n| number | meaning |\n|---|---|\n"
        "| 41 | wrong folder |\n|  5 | folder |\ntext | 6 |\n### More\n| 999 | attribute |\n## After\n| 8 | no |\n";
    EXPECT_EQ(lf_guideErrorNumbers(guide), (std::multiset<int32_t>{5, 41, 999}));
}

}  // namespace
}  // namespace vorn
