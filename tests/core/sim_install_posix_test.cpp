#include "core/sim_install.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(SimInstallPortableTest, NothingIsInstalled) {
    for (int version : {5, 6, 7, 0}) {
        EXPECT_FALSE(gf_isSimInstalled(version));
        EXPECT_TRUE(gf_readSimSetupPath(version).empty());
    }
    EXPECT_FALSE(simV5Installed);
    EXPECT_FALSE(simV6Installed);
}

TEST(SimInstallPortableTest, KeyPerVersion) {
    EXPECT_EQ(gf_simRegistryKey(5), L"SOFTWARE\\Lockheed Martin\\Prepar3D v5");
    EXPECT_EQ(gf_simRegistryKey(6), L"SOFTWARE\\Lockheed Martin\\Prepar3D v6");
    EXPECT_TRUE(gf_simRegistryKey(4).empty());
}

}  // namespace
}  // namespace vorn
