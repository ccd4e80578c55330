#include "app/sim_detection.h"

#include <gtest/gtest.h>

#include "core/panel/status_line.h"
#include "core/settings.h"
#include "core/sim_version.h"
#include "support/settings_file.h"

namespace vorn {
namespace {

using test::readEntries;
using test::valueOf;

class SimDetectionTest : public test::SettingsFileTest {
protected:
    void SetUp() override {
        SettingsFileTest::SetUp();
        gf_resetStatusLine();
    }
    void TearDown() override {
        gf_resetStatusLine();
        SettingsFileTest::TearDown();
    }
    // The code of the InstallPathError that detection throws; 0 when none.
    static int detect(const SimInstallation& installation) {
        try {
            lf_detectSimulator(installation);
            return 0;
        } catch (const InstallPathError& e) {
            return std::stoi(e.what());
        }
    }
};

SimInstallation installed(bool v5, bool v6, std::string v5Path, std::string v6Path) {
    return {v5, v6, [=](int version) { return std::filesystem::path(version == 5 ? v5Path : v6Path); }};
}

TEST_F(SimDetectionTest, OneInstalledVersionSetsAndSavesItsFolder) {
    struct Row {
        bool v5, v6;
        const char* expected;
        const char* logLine;
    };
    const Row rows[] = {{true, false, "D:/Sims/Prepar3D v5", "P3Dv5detected"},
                        {false, true, "E:/Prepar3D v6", "P3Dv6detected"}};
    for (const Row& row : rows) {
        SetUp();
        EXPECT_EQ(detect(installed(row.v5, row.v6, "D:/Sims/Prepar3D v5", "E:/Prepar3D v6")), 0);
        EXPECT_EQ(ALL_INSTALL_PATH.value(), row.expected);
        EXPECT_EQ(SIM_INSTALL_PATH.value(), row.expected);
        EXPECT_EQ(valueOf(readEntries(file), "SIM_INSTALL_PATH"), row.expected);
        EXPECT_TRUE(logHas(row.logLine));
        TearDown();
    }
}

TEST_F(SimDetectionTest, BothVersionsAsk153ForAPath) {
    EXPECT_EQ(detect(installed(true, true, "D:/v5", "D:/v6")), 153);
    EXPECT_EQ(SIM_INSTALL_PATH.value(), "");
}

TEST_F(SimDetectionTest, NoSimulatorAsks151UnlessAFolderSettingIsSet) {
    ALL_INSTALL_PATH.assign("typed but not entered");
    EXPECT_EQ(detect(installed(false, false, "", "")), 151);
    EXPECT_EQ(ALL_INSTALL_PATH.value(), "");
    EXPECT_EQ(gf_statusLineView().text, "P3D not detected?");

    for (auto* folders : {&lfolder, &afolder}) {
        (*folders)[7].assign("C:/Liveries");
        EXPECT_EQ(detect(installed(false, false, "", "")), 0);
        (*folders)[7].assign("");
    }
    EXPECT_EQ(SIM_INSTALL_PATH.value(), "");
}

TEST_F(SimDetectionTest, InstalledVersionWithoutFolderAsks151) {
    EXPECT_EQ(detect(installed(true, false, "", "")), 151);
    EXPECT_EQ(detect(SimInstallation{false, true, {}}), 151);
    EXPECT_EQ(SIM_INSTALL_PATH.value(), "");
}

TEST_F(SimDetectionTest, FolderWithoutVersionMarkFallsBackToP3dVersion) {
    P3D_VERSION.value = 6;
    EXPECT_EQ(detect(installed(true, false, "D:/Sims/Prepar3D", "")), 0);
    EXPECT_EQ(gf_getSimVersion(), "6");
    P3D_VERSION.value = 5;
    EXPECT_EQ(gf_getSimVersion(), "5");
}

}  // namespace
}  // namespace vorn
