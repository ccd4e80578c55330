#include "core/paths.h"

#include <gtest/gtest.h>

#include "core/text_file.h"
#include "support/files.h"
#include "support/registry_win.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

TEST(AppDataPathTest, ShellGivesAnAbsoluteFolder) {
    const fs::path appData = gf_getAppDataPath();
    ASSERT_FALSE(appData.empty());
    EXPECT_TRUE(appData.is_absolute());
    EXPECT_EQ(lf_queryAppDataPath(), appData);
    EXPECT_EQ(dataFolder, appData / "Corvane_P3D");
}

TEST(AppDataPathTest, DataFolderOfAUserWithANonAsciiName) {
    // The shell's AppData folder of a user "Jörg Ünlü 北京", for this process only.
    const fs::path appData =
        test::freshDir() / gf_pathFromUtf8("J\xC3\xB6rg \xC3\x9Cnl\xC3\xBC \xE5\x8C\x97\xE4\xBA\xAC") / "AppData" /
        "Roaming";
    fs::create_directories(appData);
    const test::ScratchRegistryRoot user(HKEY_CURRENT_USER, L"HKCU");
    ASSERT_TRUE(user.active());
    ASSERT_TRUE(test::ScratchRegistryRoot::setString(
        HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", L"AppData",
        appData.wstring()));
    ASSERT_EQ(gf_getAppDataPath(), appData);

    const fs::path folder = gf_dataFolder();
    EXPECT_EQ(folder, appData / "Corvane_P3D");
    fs::create_directories(folder);
    const std::vector<std::string> lines{"<parameters>", "<parameter name=\"lfolder0\" value=\"C:\\M\xC3\xBCller\" />",
                                         "</parameters>"};
    ASSERT_TRUE(gf_writeStringVectorToFile(lines, folder / "parameters.xml"));
    std::vector<std::string> read;
    ASSERT_TRUE(gf_readExtTextFileToStringVector(folder / "parameters.xml", read));
    EXPECT_EQ(read, lines);
}

}  // namespace
}  // namespace vorn
