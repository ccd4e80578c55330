#include "app/window/control_display.h"

#include <gtest/gtest.h>

#include "app/window/control_surface.h"
#include "app/window/control_surface_record.h"
#include "core/settings.h"
#include "core/utf.h"
#include "support/window_state.h"

namespace vorn {
namespace {

class ControlDisplayTest : public test::WindowStateTest {
protected:
    static std::wstring text(uint16_t id) { return gf_controlText(id).value_or(L"(none)"); }
    static ControlState state(uint16_t id) {
        auto& record = gf_controlSurfaceRecord();
        std::lock_guard lock(record.mutex);
        return record.controls[id];
    }
    static void remove(uint16_t id) {
        auto& record = gf_controlSurfaceRecord();
        std::lock_guard lock(record.mutex);
        record.missing.insert(id);
    }
};

TEST_F(ControlDisplayTest, NumbersAndTextsGoIntoTheirBoxes) {
    parking_percentage.value = 45;
    gf_showIntOption(parking_percentage);
    EXPECT_EQ(text(parking_percentage.controlId), L"45");
    for (const auto& [hours, shown] : {std::pair{24.0f, L"24"}, std::pair{3.5f, L"3.5"}, std::pair{0.5f, L"0.5"}}) {
        MAX_FIT_FL.setFloatValue(hours);
        gf_showFloatOption(MAX_FIT_FL);
        EXPECT_EQ(text(MAX_FIT_FL.controlId), shown);
    }
    BLOCK_CALLSIGN.assign("KLM123");
    BLOCK_CALLSIGN.updateControl();
    EXPECT_EQ(text(BLOCK_CALLSIGN.controlId), L"KLM123");
    lf_showText(BLOCK_CALLSIGN.controlId);
    EXPECT_EQ(text(BLOCK_CALLSIGN.controlId), L"");
}

TEST_F(ControlDisplayTest, AComboBoxSelectsItsValueOrNothing) {
    const ControlState filled = state(RANGE.controlId);
    ASSERT_EQ(filled.entries.size(), RANGE.choices.size());
    EXPECT_EQ(filled.entries.front(), L"2");
    EXPECT_EQ(filled.entries.back(), L"100");
    EXPECT_EQ(filled.selection, std::optional<size_t>(15));  // 40

    RANGE.value = 25;
    gf_showIntOption(RANGE);
    EXPECT_EQ(state(RANGE.controlId).selection, std::optional<size_t>(12));
    RANGE.value = 7;  // not a choice: the full list without a selection
    RANGE.fillComboBox();
    EXPECT_EQ(state(RANGE.controlId).entries.size(), RANGE.choices.size());
    EXPECT_EQ(state(RANGE.controlId).selection, std::nullopt);
    RANGE.value = RANGE.defaultValue;
}

TEST_F(ControlDisplayTest, ChecksAndEnablingGoThroughTheHooks) {
    LOG.value = false;
    LOG.refresh();
    EXPECT_FALSE(gf_isControlChecked(LOG.controlId));
    LOG.value = true;
    LOG.refresh();
    EXPECT_TRUE(gf_isControlChecked(LOG.controlId));
    rereadButton.enable(false);
    EXPECT_FALSE(gf_isControlEnabled(rereadButton.controlId));
    rereadButton.enable();
    EXPECT_TRUE(gf_isControlEnabled(rereadButton.controlId));
}

TEST_F(ControlDisplayTest, AMissingControlIsLoggedAndLeavesTheValue) {
    remove(DESTINATION.controlId);
    DESTINATION.assign("EHAM");
    gf_showStringOption(DESTINATION);
    EXPECT_TRUE(logHas("GetDlgItem failed for ID 32839"));
    EXPECT_EQ(DESTINATION.value(), "EHAM");
    EXPECT_EQ(lf_getTextFromId(DESTINATION.controlId), "");

    markLog();
    lf_showText(DESTINATION.controlId);  // nothing to empty, nothing logged
    EXPECT_TRUE(newLogLines().empty());
    DESTINATION.assign("");
}

TEST_F(ControlDisplayTest, ASettingWithoutAControlOfItsOwnRefreshesNothing) {
    // MAX_FIT is shown in hours by the MAX_FIT_FL box; the reading of the
    // settings refreshes it with the others.
    MAX_FIT_FL.setFloatValue(3.5f);
    gf_showFloatOption(MAX_FIT_FL);
    markLog();
    MAX_FIT.refresh();
    EXPECT_TRUE(newLogLines().empty());
    EXPECT_EQ(text(MAX_FIT_FL.controlId), L"3.5");
}

TEST_F(ControlDisplayTest, ATextThatDoesNotConvertIsLoggedAndNotShown) {
    BLOCK_CALLSIGN.assign("\xff\xfe");
    gf_showStringOption(BLOCK_CALLSIGN);
    bool logged = false;
    for (const std::string& line : newLogLines()) logged |= line.rfind("Utf8ConversionException: ", 0) == 0;
    EXPECT_TRUE(logged);
    EXPECT_EQ(text(BLOCK_CALLSIGN.controlId), L"");
    BLOCK_CALLSIGN.assign("");
}

}  // namespace
}  // namespace vorn
