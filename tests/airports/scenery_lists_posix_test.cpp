/*
 * Checks that the POSIX build finds scenery.cfg and scenery_add-ons.xml below $PROGRAMDATA, in
 * Lockheed Martin/Prepar3D v5 for the install path set here, and that without the variable the cfg
 * path is empty.
 */
#include <stdlib.h>

#include <gtest/gtest.h>

#include "airports/scenery_lists.h"
#include "core/log.h"
#include "core/settings.h"
#include "support/files.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// The portable build finds both lists below $PROGRAMDATA; without it, none.
TEST(SceneryListsPlaces, ListsLieBelowProgramData) {
    gf_openLog();
    const fs::path dir = test::freshDir();
    setenv("PROGRAMDATA", dir.c_str(), 1);
    SIM_INSTALL_PATH.assign("/sim/Prepar3D v5");
    const fs::path folder = dir / "Lockheed Martin" / "Prepar3D v5";
    EXPECT_EQ(lf_sceneryCfgPath(), folder / "scenery.cfg");
    EXPECT_EQ(lf_sceneryAddOnsXmlPath(), folder / "scenery_add-ons.xml");
    fs::create_directories(folder);
    test::writeFile(folder / "scenery.cfg", "[Area.1]\r\nLocal=D:\\one\r\nActive=TRUE\r\n");
    test::writeFile(folder / "scenery_add-ons.xml", "<Path>D:\\two</Path>\r\n");
    SceneryFolderList folders;
    lf_readSceneryCfg(folders);
    lf_readSceneryAddOnsXml(folders);
    // Both readers append to the same list, so the cfg's folder comes before the XML's.
    EXPECT_EQ(folders, (SceneryFolderList{"D:\\one", "D:\\two"}));

    unsetenv("PROGRAMDATA");
    EXPECT_FALSE(lf_sceneryCfgPath());
    // With no cfg path the reader leaves the list as it was, still holding the two folders.
    lf_readSceneryCfg(folders);
    EXPECT_EQ(folders.size(), 2u);
    // SIM_INSTALL_PATH is global; clearing it keeps it from reaching later tests.
    SIM_INSTALL_PATH.assign("");
}

}  // namespace
}  // namespace vorn
