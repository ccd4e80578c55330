#include "core/settings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace vorn {
namespace {

struct CheckBoxRow {
    const BoolOption* setting;
    const char* key;
    bool defaultValue;
    uint16_t controlId;
    int32_t row;
};

TEST(SettingsTableTest, CheckBoxes) {
    const std::vector<CheckBoxRow> rows{
        {&ALWAYS_ON_TOP, "ALWAYS_ON_TOP", false, 32771, 147},
        {&LOG, "LOG", true, 32779, 147},
        {&SCAN_LIVERIES, "SCAN_LIVERIES", true, 32797, 147},
        {&LIG_AUTOMATIC, "LIG_AUTOMATIC", true, 32798, 147},
        {&LIG_PRIORITIZE, "LIG_PRIORITIZE", false, 32799, 147},
        {&SUPPRESS_STUB, "SUPPRESS_STUB", true, 32800, 147},
        {&LEARN_SOFT, "LEARN_SOFT", true, 32777, 175},
        {&NAV_LIGHTS_WHILE_PARKED, "NAV_LIGHTS_WHILE_PARKED", true, 32778, 175},
        {&SCAN_AIRPORTS, "SCAN_AIRPORTS", true, 32801, 175},
        {&AFG_AUTOMATIC, "AFG_AUTOMATIC", true, 32802, 175},
        {&GUID_CHANGES, "GUID_CHANGES", true, 32773, 203},
        {&AEROWINX, "AEROWINX", false, 32775, 203},
        {&LIGHT_AIRCRAFT, "LIGHT_AIRCRAFT", true, 32809, 203},
        {&HELICOPTERS, "HELICOPTERS", true, 32810, 203},
        {&HIGH_PERF_AIRCRAFT, "HIGH_PERF_AIRCRAFT", true, 32811, 203},
        {&AUTO_RANGE, "AUTO_RANGE", true, 32819, 231},
        {&COLLISION_USER_AIR, "COLLISION_USER_AIR", true, 32833, 287},
        {&COLLISION_USER_GND, "COLLISION_USER_GND", true, 32834, 287},
        {&COLLISION_LIVE_PARKED_GND, "COLLISION_LIVE_PARKED_GND", false, 32835, 287},
        {&STRAIGHT_PBS_ONLY, "STRAIGHT_PBS_ONLY", false, 32856, 315},
        {&INITIAL_LOAD_ONLY, "INITIAL_LOAD_ONLY", false, 32850, 371},
        {&PARK_SOFT, "PARK_SOFT", true, 32851, 371},
        {&PARK_FAKE, "PARK_FAKE", false, 32852, 371},
        {&WEEK, "WEEK", false, 32854, 371},
    };
    for (const CheckBoxRow& r : rows) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(r.setting->name, r.key);
        EXPECT_EQ(r.setting->defaultValue, r.defaultValue);
        EXPECT_EQ(r.setting->value.load(), r.defaultValue);
        EXPECT_EQ(r.setting->kind, ControlKind::CheckBox);
        EXPECT_EQ(r.setting->controlId, r.controlId);
        EXPECT_EQ(r.setting->row, r.row);
        EXPECT_EQ(r.setting->window.load(), nullptr);
    }
}

struct ComboRow {
    const SelectOption* setting;
    const char* key;
    int32_t defaultValue;
    std::vector<int32_t> choices;
    uint16_t controlId;
    int32_t row;
};

TEST(SettingsTableTest, ComboBoxes) {
    const std::vector<int32_t> maxAircraft{10, 25, 50, 75, 100, 500};
    const std::vector<ComboRow> rows{
        {&MATCHING_DEPTH, "MATCHING_DEPTH", 4, {1, 2, 3, 4}, 32808, 203},
        {&RANGE, "RANGE", 40, {2, 3, 4, 5, 6, 8, 10, 12, 14, 16, 18, 20, 25, 30, 35, 40, 50, 65, 80, 100}, 32818, 231},
        {&AR_ABOVE_HEIGHT,
         "AR_ABOVE_HEIGHT",
         48000,
         {18000, 21000, 24000, 27000, 30000, 33000, 36000, 39000, 42000, 45000, 48000},
         32820,
         231},
        {&MAX_PARK_SEL, "MAX_PARK_SEL", 500, maxAircraft, 32846, 315},
        {&MAX_LIVE_SEL, "MAX_LIVE_SEL", 500, maxAircraft, 32847, 315},
        {&AIRP_RANGE, "AIRP_RANGE", 20, {5, 10, 15, 20, 25, 30}, 32840, 343},
        {&AIRP_HEIGHT,
         "AIRP_HEIGHT",
         18000,
         {2000, 4000, 6000, 8000, 10000, 12000, 14000, 16000, 18000, 36000, 48000},
         32841,
         343},
    };
    for (const ComboRow& r : rows) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(r.setting->name, r.key);
        EXPECT_EQ(r.setting->defaultValue, r.defaultValue);
        EXPECT_EQ(r.setting->value.load(), r.defaultValue);
        EXPECT_EQ(r.setting->choices, r.choices);
        EXPECT_EQ(r.setting->minimum, r.choices.front());
        EXPECT_EQ(r.setting->maximum, r.choices.back());
        EXPECT_EQ(r.setting->kind, ControlKind::ComboBox);
        EXPECT_EQ(r.setting->controlId, r.controlId);
        EXPECT_EQ(r.setting->row, r.row);
    }
}

TEST(SettingsTableTest, EditBoxesAndButtons) {
    struct EditRow {
        const EditOption* setting;
        const char* key;
        int32_t defaultValue, minimum, maximum;
        uint16_t controlId;
    };
    for (const EditRow& r : {EditRow{&MAX_FIT, "MAX_FIT", 47, 0, 47, 32853},
                             EditRow{&parking_percentage, "parking_percentage", 30, 0, 100, 32848}}) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(r.setting->name, r.key);
        EXPECT_FALSE(r.setting->isFloat);
        EXPECT_EQ(r.setting->defaultValue, r.defaultValue);
        EXPECT_EQ(r.setting->minimum, r.minimum);
        EXPECT_EQ(r.setting->maximum, r.maximum);
        EXPECT_EQ(r.setting->kind, ControlKind::NumberEdit);
        EXPECT_EQ(r.setting->controlId, r.controlId);
        EXPECT_EQ(r.setting->row, 371);
    }

    EXPECT_EQ(MAX_FIT_FL.name, "MAX_FIT_FL");
    EXPECT_TRUE(MAX_FIT_FL.isFloat);
    EXPECT_EQ(MAX_FIT_FL.floatDefault(), 24.0f);
    EXPECT_EQ(MAX_FIT_FL.floatMinimum(), 0.5f);
    EXPECT_EQ(MAX_FIT_FL.floatMaximum(), 24.0f);
    EXPECT_EQ(MAX_FIT_FL.floatValue(), 24.0f);
    EXPECT_EQ(MAX_FIT_FL.controlId, 32855);
    EXPECT_EQ(MAX_FIT_FL.row, 371);

    struct TextRow {
        const StringOption* setting;
        const char* key;
        uint16_t controlId;
        int32_t row;
    };
    for (const TextRow& r : {TextRow{&ALL_INSTALL_PATH, "ALL_INSTALL_PATH", 32788, 119},
                             TextRow{&BLOCK_CALLSIGN, "BLOCK_CALLSIGN", 32828, 259},
                             TextRow{&DESTINATION, "DESTINATION", 32839, 343}}) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(r.setting->name, r.key);
        EXPECT_EQ(r.setting->defaultValue, "");
        EXPECT_EQ(r.setting->kind, ControlKind::TextEdit);
        EXPECT_EQ(r.setting->controlId, r.controlId);
        EXPECT_EQ(r.setting->row, r.row);
    }

    struct ButtonRow {
        const ButtonOption* setting;
        const char* caption;
        uint16_t controlId;
        int32_t row;
    };
    for (const ButtonRow& r : {ButtonRow{&flushStaticButton, "Flush static", 32858, 369},
                               ButtonRow{&unblockButton, "Unblock", 32829, 257},
                               ButtonRow{&rereadButton, "Re-read", 32838, 341}}) {
        SCOPED_TRACE(r.caption);
        EXPECT_EQ(r.setting->name, r.caption);
        EXPECT_EQ(r.setting->kind, ControlKind::Button);
        EXPECT_EQ(r.setting->controlId, r.controlId);
        EXPECT_EQ(r.setting->row, r.row);
    }
}

TEST(SettingsTableTest, SettingsWithoutControl) {
    struct IntRow {
        const IntParameter* setting;
        const char* key;
        int32_t defaultValue, minimum, maximum;
    };
    const std::vector<IntRow> rows{
        {&MAIN_WINDOW_X, "MAIN_WINDOW_X", 400, -30000, 30000},
        {&MAIN_WINDOW_Y, "MAIN_WINDOW_Y", 20, -30000, 30000},
        {&HOLDING_THRESHOLD_METERS, "HOLDING_THRESHOLD_METERS", 250, 10, 4000},
        {&MAX_HOLDING_MINUTES, "MAX_HOLDING_MINUTES", 20, 1, 60},
        {&CUSTOM_PARKING_PERCENTAGE, "CUSTOM_PARKING_PERCENTAGE", -1, -1, 100},
        {&LAST_EPOCH_TIME, "LAST_EPOCH_TIME:", 0, 0, 2147483647},
        {&P3D_VERSION, "P3D_VERSION", 5, 5, 6},
        {&MAX_LIVE, "MAX_LIVE", -1, -1, 300},
        {&LATERAL_RANGE, "LATERAL_RANGE", 40, 2, 100},
        {&AUTO_RANGE_ABOVE_HEIGHT, "AUTO_RANGE_ABOVE_HEIGHT", 49000, 18000, 49000},
        {&CUSTOM_MAX_PARK, "CUSTOM_MAX_PARK", -1, -1, 500},
        {&AIRPORT_RANGE, "AIRPORT_RANGE", 20, 8, 30},
        {&AIRPORT_HEIGHT, "AIRPORT_HEIGHT", 18000, 2000, 45000},
    };
    for (const IntRow& r : rows) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(r.setting->name, r.key);
        EXPECT_EQ(r.setting->defaultValue, r.defaultValue);
        EXPECT_EQ(r.setting->minimum, r.minimum);
        EXPECT_EQ(r.setting->maximum, r.maximum);
        EXPECT_EQ(r.setting->value.load(), r.defaultValue);
    }

    EXPECT_EQ(RANDOM.name, "RANDOM");
    EXPECT_TRUE(RANDOM.defaultValue);

    struct TextRow {
        const StringParameter* setting;
        std::string key;
        std::string defaultValue;
    };
    std::vector<TextRow> texts{{&PROGRAM_VERSION, "PROGRAM_VERSION", ""},
                               {&SIM_INSTALL_PATH, "SIM_INSTALL_PATH", ""},
                               {&PORT_NUMBER, "PORT_NUMBER", "10747"},
                               {&PROGRAM_INSTALL_PATH, "PROGRAM_INSTALL_PATH", ""},
                               {&AIG_VERSION, "AIG_VERSION", ""},
                               {&DBASE_VERSION, "DBASE_VERSION", ""}};
    for (int i = 0; i < 10; ++i) {
        texts.push_back({&lfolder[i], "lfolder" + std::to_string(i), ""});
        texts.push_back({&afolder[i], "afolder" + std::to_string(i), ""});
    }
    for (const TextRow& r : texts) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(r.setting->name, r.key);
        EXPECT_EQ(r.setting->defaultValue, r.defaultValue);
        EXPECT_EQ(r.setting->value(), r.defaultValue);
        EXPECT_EQ(gf_isFolderParameter(r.key), r.key.find("folder") != std::string::npos);
    }
}

TEST(SettingsTableTest, RangeIsDerivedFromRange) {
    EXPECT_EQ(rangeNm.load(), 40.0);
    EXPECT_EQ(rangeMeters.load(), 74080);
    RANGE.value.store(500);
    gf_updateRangeFromSetting();
    EXPECT_EQ(RANGE.value.load(), 100);
    EXPECT_EQ(rangeNm.load(), 100.0);
    EXPECT_EQ(rangeMeters.load(), 185200);
    RANGE.value.store(RANGE.defaultValue);
    gf_updateRangeFromSetting();
}

TEST(SettingsTableTest, ReadingListsHoldEveryStoredSettingOnce) {
    const ParameterLists lists = gf_parameterReadingLists();
    std::set<std::string> keys;
    size_t count = 0;
    auto add = [&](const Parameter* p) {
        keys.insert(p->name);
        ++count;
    };
    for (auto* p : lists.switches) add(p);
    for (auto* p : lists.checkBoxes) add(p);
    for (auto* p : lists.numbers) add(p);
    for (const auto& n : lists.numbersWithControl) add(n.setting);
    for (auto* p : lists.texts) add(p);
    for (auto* p : lists.textsWithControl) add(p);
    EXPECT_EQ(keys.size(), count);
    for (const char* notRead : {"ALL_INSTALL_PATH", "parking_percentage", "MAX_FIT_FL", "Flush static"})
        EXPECT_EQ(keys.count(notRead), 0u) << notRead;
}

TEST(SettingObjectTest, SelectOptionTakesItsLimitsFromTheChoices) {
    static constexpr std::array<int32_t, 6> choices{10, 25, 50, 75, 100, 500};
    SelectOption option("X", 500, choices, 1, 2);
    EXPECT_EQ(option.minimum, 10);
    EXPECT_EQ(option.maximum, 500);
    EXPECT_EQ(option.value.load(), 500);
    EXPECT_EQ(option.selectionIndex(), 5u);
    option.value.store(30);
    EXPECT_EQ(option.selectionIndex(), std::nullopt);

    IntParameter number("N", 7, 0, 9);
    EXPECT_EQ(number.value.load(), 7);
    EXPECT_EQ(number.clamp(-3), 0);
    EXPECT_EQ(number.clamp(12), 9);
}

std::vector<uint16_t> refreshed;
void recordRefresh(OptionControl& control) { refreshed.push_back(control.controlId); }

TEST(SettingObjectTest, RefreshGoesThroughTheHook) {
    refreshed.clear();
    LOG.refresh();  // no hook yet: nothing happens
    gf_setControlRefreshHook(recordRefresh);
    LOG.refresh();
    RANGE.fillComboBox();
    BLOCK_CALLSIGN.updateControl();
    gf_setControlRefreshHook(nullptr);
    EXPECT_EQ(refreshed, (std::vector<uint16_t>{32779, 32818, 32828}));
}

}  // namespace
}  // namespace vorn
