#include "core/sim_install.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/registry_win.h"
#include "support/registry_win.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::ScratchRegistryRoot;

// The simulator's keys go into a scratch HKEY_LOCAL_MACHINE of this process.
class SimRegistryTest : public testing::Test {
protected:
    void SetUp() override {
        machine_ = std::make_unique<ScratchRegistryRoot>(HKEY_LOCAL_MACHINE, L"HKLM");
        ASSERT_TRUE(machine_->active());
    }
    void TearDown() override { machine_.reset(); }

    static void setSetupPath(int version, const std::wstring& path) {
        ASSERT_TRUE(ScratchRegistryRoot::setString(HKEY_LOCAL_MACHINE, gf_simRegistryKey(version), L"SetupPath", path));
    }

    std::unique_ptr<ScratchRegistryRoot> machine_;
};

TEST_F(SimRegistryTest, NotInstalledWithoutKeys) {
    for (int version : {5, 6}) {
        EXPECT_FALSE(gf_isSimInstalled(version));
        EXPECT_TRUE(gf_readSimSetupPath(version).empty());
    }
}

TEST_F(SimRegistryTest, ReadsEachVersionsKeyAndSetupPath) {
    const std::wstring v5Path = L"D:\\Sims\\Lockheed Martin\\Prepar3D v5\\";
    const std::wstring v6Path = L"E:\\Flugsimulation \x00FC\x00E4\x00F6 \x5317\\Prepar3D v6";
    setSetupPath(5, v5Path);
    EXPECT_TRUE(machine_->holds(gf_simRegistryKey(5)));  // the prefix's own keys stay untouched
    EXPECT_TRUE(gf_isSimInstalled(5));
    EXPECT_FALSE(gf_isSimInstalled(6));
    EXPECT_EQ(gf_readSimSetupPath(5), fs::path(v5Path));
    EXPECT_TRUE(gf_readSimSetupPath(6).empty());

    setSetupPath(6, v6Path);
    EXPECT_TRUE(gf_isSimInstalled(6));
    EXPECT_EQ(gf_readSimSetupPath(6).wstring(), v6Path);
}

TEST_F(SimRegistryTest, KeyWithoutUsableSetupPathGivesEmptyPath) {
    HKEY created = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, gf_simRegistryKey(5).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                              &created, nullptr),
              ERROR_SUCCESS);
    const winreg::RegKey key(created);
    EXPECT_TRUE(gf_isSimInstalled(5));
    EXPECT_TRUE(gf_readSimSetupPath(5).empty());  // no value

    const DWORD number = 5;
    ASSERT_EQ(RegSetValueExW(key.get(), L"SetupPath", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                             sizeof(number)),
              ERROR_SUCCESS);
    EXPECT_TRUE(gf_readSimSetupPath(5).empty());  // not a string

    setSetupPath(5, L"");
    EXPECT_TRUE(gf_readSimSetupPath(5).empty());  // an empty string
}

TEST_F(SimRegistryTest, OtherVersionsAreNeverInstalled) {
    // An empty key path would name HKEY_LOCAL_MACHINE itself.
    for (int version : {0, 4, 7}) {
        EXPECT_FALSE(gf_isSimInstalled(version));
        EXPECT_TRUE(gf_readSimSetupPath(version).empty());
    }
}

TEST(RegKeyTest, OpenFailureThrowsAndRootKeysStayOpen) {
    try {
        winreg::RegKey key(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Corvane test key that does not exist", KEY_READ);
        FAIL() << "opened";
    } catch (const winreg::RegException& e) {
        EXPECT_EQ(e.code().value(), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(e.code().category(), std::system_category());
        EXPECT_NE(std::string(e.what()).find("RegOpenKeyExW failed."), std::string::npos);
    }

    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_PERFORMANCE_DATA,
                      HKEY_CURRENT_CONFIG, HKEY_CURRENT_USER_LOCAL_SETTINGS, HKEY_PERFORMANCE_TEXT,
                      HKEY_PERFORMANCE_NLSTEXT})
        EXPECT_TRUE(winreg::RegKey::isPredefined(root));
    {
        winreg::RegKey root(HKEY_LOCAL_MACHINE);
        root.close();
        EXPECT_FALSE(root.valid());
    }
    // HKEY_LOCAL_MACHINE still works, and an opened subkey is no root key.
    winreg::RegKey software(HKEY_LOCAL_MACHINE, L"SOFTWARE", KEY_READ);
    EXPECT_TRUE(software.valid());
    EXPECT_FALSE(winreg::RegKey::isPredefined(software.get()));
    winreg::RegKey moved(std::move(software));
    EXPECT_FALSE(software.valid());
    EXPECT_TRUE(moved.valid());
}

}  // namespace
}  // namespace vorn
