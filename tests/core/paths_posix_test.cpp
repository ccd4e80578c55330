#include "core/paths.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include "core/log.h"
#include "support/files.h"

namespace vorn {
namespace {

TEST(AppDataPathTest, PortableBuildTakesAppDataFromTheEnvironment) {
    const char* saved = getenv("APPDATA");
    const std::string kept = saved ? saved : "";
    setenv("APPDATA", "/home/j\xC3\xB6rg/roaming", 1);
    EXPECT_EQ(gf_getAppDataPath(), gf_pathFromUtf8("/home/j\xC3\xB6rg/roaming"));
    EXPECT_EQ(gf_dataFolder(), gf_pathFromUtf8("/home/j\xC3\xB6rg/roaming/Corvane_P3D"));
    unsetenv("APPDATA");
    EXPECT_FALSE(lf_queryAppDataPath());
    gf_openLog();
    EXPECT_TRUE(gf_getAppDataPath().empty());
    EXPECT_NE(test::readFile("Log.txt").find("\r\n===> Could not find the AppData path\r\n"), std::string::npos);
    EXPECT_EQ(gf_dataFolder(), std::filesystem::path("Corvane_P3D"));
    if (saved) setenv("APPDATA", kept.c_str(), 1);
}

}  // namespace
}  // namespace vorn
