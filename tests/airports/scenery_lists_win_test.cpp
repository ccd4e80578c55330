#include <gtest/gtest.h>

#include "airports/scenery_lists.h"
#include "core/program_data_path.h"
#include "core/settings.h"

namespace vorn {
namespace {

// Both lists lie in the known program-data folder, C:\ProgramData in a fresh
// Wine prefix.
TEST(SceneryListsPlaces, ListsLieInTheKnownProgramDataFolder) {
    const std::optional<std::filesystem::path> programData = lf_queryProgramDataPath();
    ASSERT_TRUE(programData);
    SIM_INSTALL_PATH.assign("C:\\Program Files\\Lockheed Martin\\Prepar3D v5\\");
    EXPECT_EQ(lf_sceneryCfgPath()->wstring(), programData->wstring() + L"\\Lockheed Martin\\Prepar3D v5\\scenery.cfg");
    EXPECT_EQ(lf_sceneryAddOnsXmlPath()->wstring(),
              programData->wstring() + L"\\Lockheed Martin\\Prepar3D v5\\scenery_add-ons.xml");
    SIM_INSTALL_PATH.assign("");
}

}  // namespace
}  // namespace vorn
