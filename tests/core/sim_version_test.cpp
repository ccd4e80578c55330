#include "core/sim_version.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "core/user_error.h"

namespace vorn {
namespace {

class SimVersionTest : public testing::Test {
protected:
    void TearDown() override {
        SIM_INSTALL_PATH.assign("");
        P3D_VERSION.value.store(P3D_VERSION.defaultValue);
    }
};

TEST_F(SimVersionTest, InstallPathFirstThenSetting) {
    struct Row {
        const char* path;
        int32_t setting;
        const char* expected;
    };
    const std::vector<Row> rows{
        {"C:\\Lockheed Martin\\Prepar3D v5", 6, "5"},
        {"C:\\P3D V6", 5, "6"},
        {"C:\\P3D v6 and V5", 6, "5"},
        {"D:\\Sim V5", 6, "5"},
        {"E:\\Simulator", 6, "6"},
        {"", 5, "5"},
    };
    for (const Row& r : rows) {
        SIM_INSTALL_PATH.assign(r.path);
        P3D_VERSION.value.store(r.setting);
        EXPECT_EQ(gf_getSimVersion(), r.expected) << r.path;
    }
}

TEST_F(SimVersionTest, NoVersionAnywhereIsAUserError) {
    SIM_INSTALL_PATH.assign("E:\\Simulator");
    P3D_VERSION.value.store(4);
    try {
        gf_getSimVersion();
        FAIL() << "no exception";
    } catch (const UserErrorException& e) {
        EXPECT_STREQ(e.what(),
                     "77: P3D install path does not contain v5 or v6. Use hidden parameter P3D_VERSION, set it to 5 "
                     "or 6.");
    }
}

TEST(UserErrorTest, MessageCarriesTheCodeExceptFor99) {
    EXPECT_STREQ(UserErrorException(41, "x").what(), "41: x");
    EXPECT_STREQ(UserErrorException(99, "x").what(), "x");
}

}  // namespace
}  // namespace vorn
