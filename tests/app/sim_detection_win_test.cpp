// Simulator detection against the registry entries of the installations.
#include "app/sim_detection.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "core/settings.h"
#include "core/sim_install.h"
#include "core/sim_version.h"
#include "support/registry_win.h"
#include "support/settings_file.h"

namespace vorn {
namespace {

using test::ScratchRegistryRoot;

class SimDetectionRegistryTest : public test::SettingsFileTest {
protected:
    void SetUp() override {
        SettingsFileTest::SetUp();
        machine_ = std::make_unique<ScratchRegistryRoot>(HKEY_LOCAL_MACHINE, L"HKLM-detection");
        ASSERT_TRUE(machine_->active());
    }
    void TearDown() override {
        machine_.reset();
        SettingsFileTest::TearDown();
    }
    static void install(int version, const std::wstring& path) {
        ASSERT_TRUE(ScratchRegistryRoot::setString(HKEY_LOCAL_MACHINE, gf_simRegistryKey(version), L"SetupPath", path));
    }
    // What detection makes of the registry as it is now: the code of its
    // install-path error, 0 when none.
    static int detectFromRegistry() {
        const SimInstallation found{gf_isSimInstalled(5), gf_isSimInstalled(6),
                                    [](int version) { return gf_readSimSetupPath(version); }};
        try {
            lf_detectSimulator(found);
            return 0;
        } catch (const InstallPathError& e) {
            return std::stoi(e.what());
        }
    }

    std::unique_ptr<ScratchRegistryRoot> machine_;
};

TEST_F(SimDetectionRegistryTest, NeitherVersion) { EXPECT_EQ(detectFromRegistry(), 151); }

TEST_F(SimDetectionRegistryTest, Version5) {
    install(5, L"D:\\Lockheed Martin\\Prepar3D v5");
    EXPECT_EQ(detectFromRegistry(), 0);
    EXPECT_EQ(SIM_INSTALL_PATH.value(), "D:\\Lockheed Martin\\Prepar3D v5");
    EXPECT_EQ(gf_getSimVersion(), "5");
}

TEST_F(SimDetectionRegistryTest, Version6WithANonAsciiFolder) {
    install(6, L"E:\\Simulation \x00FC\\Prepar3D v6");
    EXPECT_EQ(detectFromRegistry(), 0);
    EXPECT_EQ(ALL_INSTALL_PATH.value(), "E:\\Simulation \xC3\xBC\\Prepar3D v6");
    EXPECT_EQ(gf_getSimVersion(), "6");
}

TEST_F(SimDetectionRegistryTest, BothVersions) {
    install(5, L"D:\\P3D v5");
    install(6, L"D:\\P3D v6");
    EXPECT_EQ(detectFromRegistry(), 153);
}

TEST_F(SimDetectionRegistryTest, KeyWithoutSetupPath) {
    HKEY created = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, gf_simRegistryKey(6).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                              &created, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(created);
    EXPECT_EQ(detectFromRegistry(), 151);
}

TEST_F(SimDetectionRegistryTest, FolderWithoutVersionMarkUsesP3dVersion) {
    install(6, L"D:\\Sims\\Prepar3D");
    P3D_VERSION.value = 6;
    EXPECT_EQ(detectFromRegistry(), 0);
    EXPECT_EQ(gf_getSimVersion(), "6");
}

}  // namespace
}  // namespace vorn
