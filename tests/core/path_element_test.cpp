#include "core/path_element.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(PathElementTest, TextBetweenTheFirstPathTags) {
    struct Case {
        const char* line;
        const char* text;
    };
    const Case cases[] = {
        {"    <Path>D:\\Addons\\Fleet\\SimObjects\\Airplanes</Path>", "D:\\Addons\\Fleet\\SimObjects\\Airplanes"},
        {"<Path>a</Path><Path>b</Path>", "a"},
        {"<Path></Path>", ""},
        {"<Path>no end", ""},
        {"no start</Path>", ""},
        {"</Path>x<Path>y", ""},
        {"</Path>x<Path>y</Path>", "y"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(gf_extractPathElement(c.line), c.text) << c.line;
}

}  // namespace
}  // namespace vorn
