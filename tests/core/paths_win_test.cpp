#include "core/paths.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(AppDataPathTest, ShellGivesAnAbsoluteFolder) {
    const std::filesystem::path appData = gf_getAppDataPath();
    ASSERT_FALSE(appData.empty());
    EXPECT_TRUE(appData.is_absolute());
    EXPECT_EQ(lf_queryAppDataPath(), appData);
    EXPECT_EQ(dataFolder, appData / "Corvane_P3D");
}

}  // namespace
}  // namespace vorn
