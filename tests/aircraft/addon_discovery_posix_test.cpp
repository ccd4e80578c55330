#include "aircraft/addon_discovery.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include "core/log.h"
#include "core/paths.h"
#include "core/settings.h"
#include "support/files.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// The portable build finds the two lists below $APPDATA and $PROGRAMDATA.
TEST(AddOnDiscoveryPlacesTest, ListsLieBelowAppDataAndProgramData) {
    const fs::path dir = test::freshDir();
    setenv("APPDATA", (dir / "roaming").c_str(), 1);
    setenv("PROGRAMDATA", (dir / "programdata").c_str(), 1);
    SIM_INSTALL_PATH.assign("/sim/Prepar3D v6");
    EXPECT_EQ(lf_addOnsCfgPath(), dir / "roaming" / "Lockheed Martin" / "Prepar3D v6" / "add-ons.cfg");
    const fs::path cfg = dir / "programdata" / "Lockheed Martin" / "Prepar3D v6" / "simobjects.cfg";
    EXPECT_EQ(lf_simobjectsCfgPath(), cfg);

    gf_openLog();
    fs::create_directories(cfg.parent_path());
    test::writeFile(cfg, "[Entry.0]\r\nPath=/ai/one\r\n");
    std::vector<std::string> folders;
    lf_readP3DAddOnsAircraft(folders);
    lf_readSimobjectsCfg(folders);
    EXPECT_EQ(folders, std::vector<std::string>{"/ai/one"});

    unsetenv("PROGRAMDATA");
    EXPECT_FALSE(lf_queryProgramDataPath());
    unsetenv("APPDATA");
    SIM_INSTALL_PATH.assign("");
}

}  // namespace
}  // namespace vorn
