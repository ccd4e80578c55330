#include "app/window/option_commands.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/window/control_surface.h"
#include "app/window/control_surface_record.h"
#include "app/window/layout.h"
#include "app/window/setting_saves.h"
#include "app/window/window_surface_record.h"
#include "core/panel/panel_requests.h"
#include "core/panel/status_line.h"
#include "core/run_control/exit_reason.h"
#include "core/run_flags.h"
#include "core/settings.h"
#include "support/window_state.h"

namespace vorn {
namespace {

using test::readEntries;
using test::valueOf;

constexpr uintptr_t kSelChange = 1;
constexpr std::string_view kBefore = "(message before)";

uintptr_t selChange(uint16_t id) { return id | (kSelChange << 16); }

class OptionCommandsTest : public test::WindowStateTest {
protected:
    static std::string status() { return gf_statusLineView().text; }
    std::string saved(const std::string& key) const {
        gf_waitForSettingSaves();
        return valueOf(readEntries(file), key);
    }
    static void pick(SelectOption& option, size_t index) {
        auto& record = gf_controlSurfaceRecord();
        std::lock_guard lock(record.mutex);
        record.controls[option.controlId].selection = index;
    }
    static std::optional<size_t> shownIndex(const SelectOption& option) {
        auto& record = gf_controlSurfaceRecord();
        std::lock_guard lock(record.mutex);
        return record.controls[option.controlId].selection;
    }
    static int optionsInvalidations() {
        return gf_windowSurfaceRecord().invalidations[static_cast<int>(WindowArea::Options)].load();
    }
};

// Each check box flips its mark and value, saves at once and shows its own
// message when switched on and off (kBefore: the status line is left alone).
struct CheckBoxCase {
    BoolOption* option;
    std::string_view whenOn;
    std::string_view whenOff;
};

TEST_F(OptionCommandsTest, EveryCheckBoxFlipsSavesAndShowsItsMessage) {
    scanNowAllowed = false;  // the scan rows' restart is tested on its own
    const std::vector<CheckBoxCase> cases{
        {&LIG_AUTOMATIC, "", "The liveries defined by your lfolder parameters will be scanned"},
        {&LIG_PRIORITIZE, "Liveries, for airl+model, in lower lfolders that are already available will be skipped",
         ""},
        {&COLLISION_LIVE_PARKED_GND, "",
         "Be aware, no collision avoidance with live aircraft vs parked static on the ground"},
        {&COLLISION_USER_GND, "", "Be aware, no collision avoidance with user aircraft on the ground"},
        {&COLLISION_USER_AIR, "", "Be aware, no collision avoidance with user aircraft in the air"},
        {&INITIAL_LOAD_ONLY, "Initial Load Only: static parked aircraft are generated once, no renewal every 20 minutes",
         ""},
        {&ALWAYS_ON_TOP, "Corvane_P3D's window will remain visible", ""},
        {&SUPPRESS_STUB, "Exclude FSLTL-liveries titles ending with _STUB from scan", ""},
        {&GUID_CHANGES, "", "Be aware, no more livery updates: you miss correct data for Learn, LittleNavMap, etc!"},
        {&AEROWINX, "Note: This mode is for Aerowinx PSX users only, please re-start Corvane_P3D", ""},
        {&AUTO_RANGE, kBefore, ""},
        {&SCAN_LIVERIES,
         "Your liveries will be scanned at the next start of Corvane_P3D, recommended after you have add/removed AI "
         "aircraft models/liveries",
         ""},
        {&SCAN_AIRPORTS,
         "Your airports will be scanned at the next start of Corvane_P3D, recommended after you have add/removed "
         "airports",
         ""},
        {&AFG_AUTOMATIC, "The airports defined by your afolder parameters will be scanned", kBefore},
        {&PARK_SOFT, kBefore, kBefore},  // no park airport loaded: nothing to announce
        {&PARK_FAKE, kBefore, kBefore},
        {&WEEK, kBefore, kBefore},
        {&NAV_LIGHTS_WHILE_PARKED, kBefore, kBefore},
        {&LEARN_SOFT, kBefore, kBefore},
        {&STRAIGHT_PBS_ONLY, kBefore, kBefore},
        {&LOG, kBefore, kBefore},
        {&LIGHT_AIRCRAFT, kBefore, kBefore},
        {&HELICOPTERS, kBefore, kBefore},
        {&HIGH_PERF_AIRCRAFT, kBefore, kBefore},
    };
    ASSERT_EQ(cases.size(), 24u);
    for (const CheckBoxCase& c : cases) {
        BoolOption& option = *c.option;
        for (const bool on : {!option.defaultValue, option.defaultValue}) {
            SCOPED_TRACE(option.name + (on ? " on" : " off"));
            gf_setStatusLine(kBefore, false);
            EXPECT_TRUE(lf_handleCheckBoxes(option.controlId));
            EXPECT_EQ(option.value.load(), on);
            EXPECT_EQ(gf_isControlChecked(option.controlId), on);
            EXPECT_EQ(saved(option.name), on ? "true" : "false");
            EXPECT_EQ(status(), on ? c.whenOn : c.whenOff);
        }
    }
    EXPECT_FALSE(stopRequested.load());
    EXPECT_FALSE(lf_handleCheckBoxes(rereadButton.controlId));
}

TEST_F(OptionCommandsTest, LoggedMessagesOnlyWhereTheRowSaysSo) {
    lf_handleCheckBoxes(AFG_AUTOMATIC.controlId);  // off: nothing
    lf_handleCheckBoxes(AFG_AUTOMATIC.controlId);  // on: logged
    lf_handleCheckBoxes(LIG_AUTOMATIC.controlId);  // off: not logged
    EXPECT_TRUE(logHas("The airports defined by your afolder parameters will be scanned"));
    EXPECT_FALSE(logHas("The liveries defined by your lfolder parameters will be scanned"));
}

TEST_F(OptionCommandsTest, ScanSwitchedOnBeforeTheLinkRestartsAfterTwoSeconds) {
    for (BoolOption* scan : {&SCAN_LIVERIES, &SCAN_AIRPORTS}) {
        SCOPED_TRACE(scan->name);
        test::resetWindowRequests();
        gf_setControlChecked(scan->controlId, false);
        scan->value = false;
        const int invalidated = optionsInvalidations();
        lf_handleCheckBoxes(scan->controlId);
        EXPECT_TRUE(stopRequested.load());
        EXPECT_EQ(exitReason.load(), ExitReason::NewSettings);
        EXPECT_EQ(restartDelaySeconds.load(), 2);
        EXPECT_GT(optionsInvalidations(), invalidated);
        const bool liveries = scan == &SCAN_LIVERIES;
        EXPECT_EQ(clearLiveryTablesRequest.load(), liveries);
        EXPECT_TRUE(logHas(liveries ? "Your liveries will be scanned" : "Your airports will be scanned"));
        EXPECT_EQ(saved(scan->name), "true");
    }
}

TEST_F(OptionCommandsTest, ScanSwitchedOnWhileStoppingKeepsTheEarlierReason) {
    gf_requestStop(ExitReason::ReaderError, 15);
    gf_setControlChecked(SCAN_LIVERIES.controlId, false);
    lf_handleCheckBoxes(SCAN_LIVERIES.controlId);
    EXPECT_EQ(exitReason.load(), ExitReason::ReaderError);
    EXPECT_EQ(restartDelaySeconds.load(), 15);
    EXPECT_EQ(status(), "Your liveries will be scanned");
}

TEST_F(OptionCommandsTest, AutoRangeSwapsTheRangeBoxesAndKeepsTheManualRange) {
    RANGE.value = 25;
    lf_handleCheckBoxes(AUTO_RANGE.controlId);  // off
    EXPECT_TRUE(gf_isControlEnabled(RANGE.controlId));
    EXPECT_FALSE(gf_isControlEnabled(AR_ABOVE_HEIGHT.controlId));
    EXPECT_EQ(RANGE.value.load(), 40);  // the manual range of the run's start
    EXPECT_EQ(shownIndex(RANGE), RANGE.selectionIndex());
    EXPECT_EQ(rangeMeters.load(), 40 * 1852);
    EXPECT_TRUE(parkParamsChanged.load());

    RANGE.value = 12;
    lf_handleCheckBoxes(AUTO_RANGE.controlId);  // on
    EXPECT_FALSE(gf_isControlEnabled(RANGE.controlId));
    EXPECT_TRUE(gf_isControlEnabled(AR_ABOVE_HEIGHT.controlId));
    EXPECT_EQ(manualRange.load(), 12);
    EXPECT_TRUE(autoRangeRequest.load());
}

TEST_F(OptionCommandsTest, SwitchesThatActOnWorkerDataOnlyRaiseRequests) {
    lf_handleCheckBoxes(NAV_LIGHTS_WHILE_PARKED.controlId);
    EXPECT_TRUE(navLightsRequest.load());
    EXPECT_FALSE(NAV_LIGHTS_WHILE_PARKED.value.load());

    lf_handleCheckBoxes(ALWAYS_ON_TOP.controlId);
    EXPECT_EQ(gf_controlSurfaceRecord().topmost, std::optional<bool>(true));

    parkAirportLoaded = true;
    lf_handleCheckBoxes(LEARN_SOFT.controlId);
    EXPECT_TRUE(parkParamsChanged.load());
}

TEST_F(OptionCommandsTest, ComboSelectionSetsSavesAndShowsTheChoice) {
    pick(MATCHING_DEPTH, 1);
    EXPECT_TRUE(lf_handleComboBoxes(selChange(MATCHING_DEPTH.controlId)));
    EXPECT_EQ(MATCHING_DEPTH.value.load(), 2);
    EXPECT_EQ(saved("MATCHING_DEPTH"), "2");

    pick(RANGE, 2);
    EXPECT_TRUE(lf_HandleWMCOMMAND(selChange(RANGE.controlId)));
    EXPECT_EQ(RANGE.value.load(), 4);
    EXPECT_EQ(rangeNm.load(), 4.0);
    EXPECT_EQ(rangeMeters.load(), 4 * 1852);
    EXPECT_EQ(saved("RANGE"), "4");

    pick(MAX_LIVE_SEL, 0);
    EXPECT_TRUE(lf_HandleWMCOMMAND(selChange(MAX_LIVE_SEL.controlId)));
    EXPECT_EQ(MAX_LIVE_SEL.value.load(), 10);
    EXPECT_EQ(liveMaxChoice.load(), 10);
    EXPECT_TRUE(enforceMaxLiveRequest.load());
    EXPECT_EQ(saved("MAX_LIVE_SEL"), "10");

    for (SelectOption* option : {&AIRP_RANGE, &AIRP_HEIGHT, &AR_ABOVE_HEIGHT, &MAX_PARK_SEL}) {
        pick(*option, 0);
        EXPECT_TRUE(lf_HandleWMCOMMAND(selChange(option->controlId))) << option->name;
        EXPECT_EQ(saved(option->name), std::to_string(option->choices.front()));
    }
}

TEST_F(OptionCommandsTest, OtherComboNotificationsChangeNothingAndRepaint) {
    pick(RANGE, 0);
    const int invalidated = optionsInvalidations();
    EXPECT_FALSE(lf_HandleWMCOMMAND(RANGE.controlId | (3u << 16)));  // CBN_SETFOCUS
    EXPECT_EQ(RANGE.value.load(), 40);
    EXPECT_GT(optionsInvalidations(), invalidated);
    EXPECT_FALSE(lf_HandleWMCOMMAND(12345));
}

TEST_F(OptionCommandsTest, ButtonsRaiseTheirRequestsAndGreyThemselves) {
    EXPECT_TRUE(lf_HandleWMCOMMAND(unblockButton.controlId));
    EXPECT_EQ(status(), "Nothing to block or unblock...");

    gf_enableControlWindow(rereadButton.controlId, true);
    EXPECT_TRUE(lf_HandleWMCOMMAND(rereadButton.controlId));
    EXPECT_TRUE(rereadRequest.load());
    EXPECT_FALSE(gf_isControlEnabled(rereadButton.controlId));
    EXPECT_FALSE(gf_isControlEnabled(DESTINATION.controlId));

    EXPECT_TRUE(lf_HandleWMCOMMAND(flushStaticButton.controlId));
    EXPECT_TRUE(flushStaticRequest.load());
    EXPECT_FALSE(gf_isControlEnabled(flushStaticButton.controlId));
    EXPECT_EQ(status(), "All static parked aircraft will be removed ...");
}

TEST_F(OptionCommandsTest, AComboTextThatDoesNotConvertIsLoggedAndUnhandled) {
    {
        auto& record = gf_controlSurfaceRecord();
        std::lock_guard lock(record.mutex);
        auto& state = record.controls[RANGE.controlId];
        state.entries = {std::wstring(1, static_cast<wchar_t>(0xD800))};
        state.selection = 0;
    }
    EXPECT_FALSE(lf_HandleWMCOMMAND(selChange(RANGE.controlId)));
    bool logged = false;
    for (const std::string& line : newLogLines())
        logged |= line.rfind("===> lf_HandleWMCOMMAND exception ", 0) == 0;
    EXPECT_TRUE(logged);
    EXPECT_EQ(RANGE.value.load(), 40);
}

struct AnnounceCase {
    int32_t secondCount;
    std::string_view message;
};

TEST_F(OptionCommandsTest, AnnounceResponseCountsToTheNextFifteenSecondStep) {
    const std::vector<AnnounceCase> cases{
        {30, "Corvane_P3D will respond in 15 seconds ..."},
        {31, "Corvane_P3D will respond in 14 seconds ..."},
        {44, "Corvane_P3D will respond in 1 second ..."},
    };
    parkAirportLoaded = true;
    for (const AnnounceCase& c : cases) {
        staticRenewalPending = false;
        secondCount = c.secondCount;
        lf_announceResponse();
        EXPECT_EQ(status(), c.message);
        EXPECT_TRUE(staticRenewalPending.load());
        EXPECT_TRUE(parkParamsChanged.load());
    }
    INITIAL_LOAD_ONLY.value = true;
    staticRenewalPending = false;
    lf_announceResponse();
    EXPECT_EQ(status(), "");
    EXPECT_FALSE(staticRenewalPending.load());
}

struct AutoRangeCase {
    AutoRangeInput input;
    int32_t airportHeight;
    int32_t nm;
};

TEST_F(OptionCommandsTest, AutoRangeFollowsGroundHeightAndTheFirstParkAirport) {
    const std::vector<AutoRangeCase> cases{
        {{true, 30000.0, std::nullopt}, 18000, 10},
        {{false, 48500.0, 3.0}, 18000, 100},
        {{false, 20000.0, 3.0}, 18000, 40},
        {{false, 12000.0, 20.4}, 18000, 25},
        {{false, 12000.0, 7.0}, 18000, 10},
        {{false, 12000.0, 7.2}, 18000, 10},
        {{false, 12000.0, 36.9}, 18000, 40},
        {{false, 12000.0, 37.0}, 18000, 40},
        {{false, 12000.0, std::nullopt}, 18000, 40},
    };
    for (const AutoRangeCase& c : cases) {
        AIRP_HEIGHT.value = c.airportHeight;
        EXPECT_EQ(gf_autoRangeNm(c.input), c.nm) << c.input.altitudeFt << " ft, "
                                                 << c.input.firstAirportNm.value_or(-1) << " nm";
    }
    gf_updateAutoRange({false, 12000.0, 20.4});
    EXPECT_EQ(RANGE.value.load(), 25);
    EXPECT_EQ(rangeMeters.load(), 25 * 1852);
    EXPECT_EQ(shownIndex(RANGE), RANGE.selectionIndex());
    gf_waitForSettingSaves();
    EXPECT_FALSE(std::filesystem::exists(file));  // the automatic range is not saved
}

}  // namespace
}  // namespace vorn
