#include "app/window/window_position.h"

#include <gtest/gtest.h>

#include "core/parameters_file.h"
#include "support/files.h"
#include "support/settings_file.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::Entries;

class WindowPositionTest : public test::SettingsFileTest {};

TEST_F(WindowPositionTest, NoFileKeepsTheDefaultPosition) {
    gf_loadWindowPosition();
    EXPECT_EQ(gf_windowX(), 400);
    EXPECT_EQ(gf_windowY(), 20);
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(WindowPositionTest, SavedPositionIsUsedAndAPositionOnALimitReplaced) {
    test::writeFile(file, "<parameters><parameter name=\"MAIN_WINDOW_X\" value=\"30000\"/>"
                          "<parameter name=\"MAIN_WINDOW_Y\" value=\"133\"/></parameters>");
    gf_loadWindowPosition();
    EXPECT_EQ(gf_windowX(), 400);
    EXPECT_EQ(gf_windowY(), 133);
    EXPECT_EQ(test::readEntries(file), (Entries{{"MAIN_WINDOW_X", "400"}, {"MAIN_WINDOW_Y", "133"}}));
}

TEST_F(WindowPositionTest, StoringSavesAndAMinimisedWindowKeepsThePreviousPosition) {
    gf_storeWindowPosition(210, 320);
    EXPECT_EQ(test::readEntries(file), (Entries{{"MAIN_WINDOW_X", "210"}, {"MAIN_WINDOW_Y", "320"}}));
    gf_storeWindowPosition(-32000, -32000);
    EXPECT_EQ(gf_windowX(), 210);
    EXPECT_EQ(gf_windowY(), 320);
    EXPECT_EQ(test::readEntries(file), (Entries{{"MAIN_WINDOW_X", "210"}, {"MAIN_WINDOW_Y", "320"}}));
}

}  // namespace
}  // namespace vorn
