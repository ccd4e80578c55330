#include "core/sim_install.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "core/registry_win.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// Gives this process a scratch HKEY_LOCAL_MACHINE (a key below
// HKEY_CURRENT_USER), so that the simulator's keys the tests write are seen by
// this process only, and removes it again.
class SimRegistryTest : public testing::Test {
protected:
    void SetUp() override {
        scratchPath_ = L"Software\\Corvane tests\\HKLM-" + std::to_wstring(GetCurrentProcessId());
        RegDeleteTreeW(HKEY_CURRENT_USER, scratchPath_.c_str());
        HKEY scratch = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, scratchPath_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &scratch, nullptr),
                  ERROR_SUCCESS);
        scratch_ = winreg::RegKey(scratch);
        ASSERT_EQ(RegOverridePredefKey(HKEY_LOCAL_MACHINE, scratch_.get()), ERROR_SUCCESS);
    }
    // Whether a key exists below the scratch key, seen without the override.
    bool inScratch(const std::wstring& subKey) const {
        HKEY key = nullptr;
        const std::wstring path = scratchPath_ + L"\\" + subKey;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        RegCloseKey(key);
        return true;
    }

    void TearDown() override {
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
        scratch_.close();
        RegDeleteTreeW(HKEY_CURRENT_USER, scratchPath_.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Corvane tests");  // only when no other run uses it
    }

    static winreg::RegKey createKey(int version) {
        HKEY key = nullptr;
        const LONG result = RegCreateKeyExW(HKEY_LOCAL_MACHINE, gf_simRegistryKey(version).c_str(), 0, nullptr, 0,
                                            KEY_READ | KEY_WRITE, nullptr, &key, nullptr);
        EXPECT_EQ(result, ERROR_SUCCESS);
        return winreg::RegKey(key);
    }

    static void setString(const winreg::RegKey& key, const wchar_t* name, const std::wstring& value) {
        const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
        ASSERT_EQ(RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes),
                  ERROR_SUCCESS);
    }

private:
    std::wstring scratchPath_;
    winreg::RegKey scratch_;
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
    {
        const winreg::RegKey key = createKey(5);
        setString(key, L"SetupPath", v5Path);
    }
    EXPECT_TRUE(inScratch(gf_simRegistryKey(5)));  // the machine's own keys stay untouched
    EXPECT_TRUE(gf_isSimInstalled(5));
    EXPECT_FALSE(gf_isSimInstalled(6));
    EXPECT_EQ(gf_readSimSetupPath(5), fs::path(v5Path));
    EXPECT_TRUE(gf_readSimSetupPath(6).empty());

    {
        const winreg::RegKey key = createKey(6);
        setString(key, L"SetupPath", v6Path);
    }
    EXPECT_TRUE(gf_isSimInstalled(6));
    EXPECT_EQ(gf_readSimSetupPath(6).wstring(), v6Path);
}

TEST_F(SimRegistryTest, KeyWithoutUsableSetupPathGivesEmptyPath) {
    const winreg::RegKey key = createKey(5);
    EXPECT_TRUE(gf_isSimInstalled(5));
    EXPECT_TRUE(gf_readSimSetupPath(5).empty());  // no value

    const DWORD number = 5;
    ASSERT_EQ(RegSetValueExW(key.get(), L"SetupPath", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                             sizeof(number)),
              ERROR_SUCCESS);
    EXPECT_TRUE(gf_readSimSetupPath(5).empty());  // not a string

    setString(key, L"SetupPath", L"");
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
