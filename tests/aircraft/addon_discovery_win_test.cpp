#include "aircraft/addon_discovery.h"

#include <gtest/gtest.h>

#include "core/settings.h"

namespace vorn {
namespace {

// simobjects.cfg lies in the platform's program-data folder, C:\ProgramData on
// a standard system such as a fresh Wine prefix.
TEST(AddOnDiscoveryPlacesTest, SimobjectsCfgLiesInTheProgramDataFolder) {
    const std::optional<std::filesystem::path> programData = lf_queryProgramDataPath();
    ASSERT_TRUE(programData);
    EXPECT_EQ(programData->wstring(), L"C:\\ProgramData");
    SIM_INSTALL_PATH.assign("C:\\Program Files\\Lockheed Martin\\Prepar3D v6\\");
    EXPECT_EQ(lf_simobjectsCfgPath().wstring(), L"C:\\ProgramData\\Lockheed Martin\\Prepar3D v6\\simobjects.cfg");
    SIM_INSTALL_PATH.assign("");
}

}  // namespace
}  // namespace vorn
