#include "app/window/option_commands.h"

#include <array>
#include <cmath>
#include <exception>
#include <string_view>

#include <fmt/format.h>

#include "app/window/control_display.h"
#include "app/window/control_surface.h"
#include "app/window/edit_boxes.h"
#include "app/window/setting_saves.h"
#include "core/geometry.h"
#include "core/log.h"
#include "core/number_text.h"
#include "core/panel/panel_requests.h"
#include "core/panel/status_line.h"
#include "core/panel/window_area.h"
#include "core/product.h"
#include "core/run_control/exit_reason.h"
#include "core/run_flags.h"
#include "core/settings.h"
#include "core/settings_migration.h"
#include "core/utf.h"

namespace vorn {

namespace {

// Delay of the restart that a scan switched on before the link asks for.
constexpr int32_t kScanRestartSeconds = 2;
// The static renewal runs on multiples of this many seconds of the main loop.
constexpr int32_t kRenewalStepSeconds = 15;
// CBN_SELCHANGE, the notification of a new combo-box selection.
constexpr uint16_t kComboSelectionChanged = 1;

// Automatic range rules (nautical miles and feet).
constexpr int32_t kRangeOnGroundNm = 10;
constexpr int32_t kRangeHighAboveNm = 100;
constexpr int32_t kRangeAirportHeightNm = 40;
constexpr double kNoAirportDistanceNm = 10000.0;
constexpr double kNearAirportNm = 7.0;
constexpr double kFarAirportNm = 37.0;
constexpr int32_t kNearAirportRangeNm = 10;
constexpr int32_t kAirportRangeMarginNm = 3;
constexpr int32_t kFarAirportRangeNm = 40;

uint16_t lf_lowWord(uintptr_t value) { return static_cast<uint16_t>(value & 0xFFFF); }
uint16_t lf_highWord(uintptr_t value) { return static_cast<uint16_t>((value >> 16) & 0xFFFF); }

// What a check box shows when it is switched one way.
enum class Reaction : uint8_t { Nothing, Clear, Message, LoggedMessage, Announce, Special };

struct CheckBoxRow {
    BoolOption* option;
    Reaction on;
    std::string_view onText;
    Reaction off;
    std::string_view offText;
};

// In the order the ids are tested; {} in a text is the program id.
const std::array<CheckBoxRow, 24>& lf_checkBoxRows() {
    using R = Reaction;
    static const std::array<CheckBoxRow, 24> rows{{
        {&LIG_AUTOMATIC, R::Clear, "", R::Message, "The liveries defined by your lfolder parameters will be scanned"},
        {&LIG_PRIORITIZE, R::Message,
         "Liveries, for airl+model, in lower lfolders that are already available will be skipped", R::Clear, ""},
        {&COLLISION_LIVE_PARKED_GND, R::Clear, "", R::Message,
         "Be aware, no collision avoidance with live aircraft vs parked static on the ground"},
        {&COLLISION_USER_GND, R::Clear, "", R::Message,
         "Be aware, no collision avoidance with user aircraft on the ground"},
        {&COLLISION_USER_AIR, R::Clear, "", R::Message,
         "Be aware, no collision avoidance with user aircraft in the air"},
        {&INITIAL_LOAD_ONLY, R::Message,
         "Initial Load Only: static parked aircraft are generated once, no renewal every 20 minutes", R::Clear, ""},
        {&ALWAYS_ON_TOP, R::Message, "{}'s window will remain visible", R::Clear, ""},
        {&SUPPRESS_STUB, R::Message, "Exclude FSLTL-liveries titles ending with _STUB from scan", R::Clear, ""},
        {&GUID_CHANGES, R::Clear, "", R::Message,
         "Be aware, no more livery updates: you miss correct data for Learn, LittleNavMap, etc!"},
        {&AEROWINX, R::Message, "Note: This mode is for Aerowinx PSX users only, please re-start {}", R::Clear, ""},
        {&AUTO_RANGE, R::Special, "", R::Special, ""},
        {&SCAN_LIVERIES, R::Special, "", R::Clear, ""},
        {&SCAN_AIRPORTS, R::Special, "", R::Clear, ""},
        {&AFG_AUTOMATIC, R::LoggedMessage, "The airports defined by your afolder parameters will be scanned",
         R::Nothing, ""},
        {&PARK_SOFT, R::Announce, "", R::Announce, ""},
        {&PARK_FAKE, R::Announce, "", R::Announce, ""},
        {&WEEK, R::Announce, "", R::Announce, ""},
        {&NAV_LIGHTS_WHILE_PARKED, R::Special, "", R::Special, ""},
        {&LEARN_SOFT, R::Special, "", R::Special, ""},
        {&STRAIGHT_PBS_ONLY, R::Nothing, "", R::Nothing, ""},
        {&LOG, R::Nothing, "", R::Nothing, ""},
        {&LIGHT_AIRCRAFT, R::Nothing, "", R::Nothing, ""},
        {&HELICOPTERS, R::Nothing, "", R::Nothing, ""},
        {&HIGH_PERF_AIRCRAFT, R::Nothing, "", R::Nothing, ""},
    }};
    return rows;
}

std::string lf_withProgramId(std::string_view text) {
    return fmt::format(fmt::runtime(text), kProgramId);
}

void lf_react(Reaction reaction, std::string_view text) {
    switch (reaction) {
        case Reaction::Clear:
            gf_clearStatusLine();
            break;
        case Reaction::Message:
        case Reaction::LoggedMessage:
            gf_setStatusLine(lf_withProgramId(text), reaction == Reaction::LoggedMessage);
            break;
        case Reaction::Announce:
            lf_announceResponse();
            break;
        case Reaction::Nothing:
        case Reaction::Special:
            break;
    }
}

void lf_markParkParamsChangedWhenLoaded() {
    if (parkAirportLoaded.load()) parkParamsChanged.store(true);
}

void lf_autoRangeSwitched(bool on) {
    parkParamsChanged.store(true);
    RANGE.enable(!on);
    AR_ABOVE_HEIGHT.enable(on);
    if (on) {
        manualRange.store(RANGE.value.load());
        // The radius depends on the user aircraft and the park airports: the worker computes it.
        autoRangeRequest.store(true);
        return;
    }
    RANGE.value.store(RANGE.clamp(manualRange.load()));
    gf_updateRangeFromSetting();
    gf_showIntOption(RANGE);
    gf_clearStatusLine();
}

void lf_scanSwitchedOn(bool liveries) {
    if (scanNowAllowed.load()) {
        if (liveries) clearLiveryTablesRequest.store(true);
        gf_setStatusLine(liveries ? "Your liveries will be scanned" : "Your airports will be scanned", true);
        gf_requestStop(ExitReason::NewSettings, kScanRestartSeconds);
        return;
    }
    gf_setStatusLine(
        liveries ? lf_withProgramId("Your liveries will be scanned at the next start of {}, recommended after you "
                                    "have add/removed AI aircraft models/liveries")
                 : lf_withProgramId("Your airports will be scanned at the next start of {}, recommended after you "
                                    "have add/removed airports"),
        false);
}

// The actions of single rows that follow the message.
void lf_afterCheckBox(BoolOption& option, bool on) {
    if (&option == &INITIAL_LOAD_ONLY) {
        gf_invalidateArea(WindowArea::Options);
        lf_markParkParamsChangedWhenLoaded();
    } else if (&option == &ALWAYS_ON_TOP) {
        gf_setMainWindowTopmost(on);
    } else if (&option == &AUTO_RANGE) {
        lf_autoRangeSwitched(on);
    } else if (&option == &SCAN_LIVERIES || &option == &SCAN_AIRPORTS) {
        if (on) lf_scanSwitchedOn(&option == &SCAN_LIVERIES);
        gf_invalidateArea(WindowArea::Options);
    } else if (&option == &NAV_LIGHTS_WHILE_PARKED) {
        // The worker queues the lights of its parked aircraft from the setting's value.
        navLightsRequest.store(true);
    } else if (&option == &LEARN_SOFT) {
        lf_markParkParamsChangedWhenLoaded();
    }
}

}  // namespace

bool lf_HandleWMCOMMAND(uintptr_t wParam) {
    const uint16_t id = lf_lowWord(wParam);
    try {
        if (lf_handleButtons(id) || lf_handleCheckBoxes(id) || lf_handleComboBoxes(wParam)) return true;
    } catch (const std::exception& e) {
        gf_logMarked(fmt::format("{} exception {}", "lf_HandleWMCOMMAND", e.what()));
    }
    gf_invalidateArea(WindowArea::Options);
    return false;
}

bool lf_handleButtons(uint16_t id) {
    if (id == unblockButton.controlId) {
        if (BLOCK_CALLSIGN.value().empty())
            gf_setStatusLine("Nothing to block or unblock...", false);
        else
            lf_unblockCallsign();
        return true;
    }
    if (id == rereadButton.controlId) {
        rereadRequest.store(true);
        rereadButton.enable(false);
        DESTINATION.enable(false);
        return true;
    }
    if (id == flushStaticButton.controlId) {
        gf_setStatusLine("All static parked aircraft will be removed ...", false);
        flushStaticRequest.store(true);
        flushStaticButton.enable(false);
        return true;
    }
    return false;
}

bool lf_handleCheckBoxes(uint16_t id) {
    for (const CheckBoxRow& row : lf_checkBoxRows()) {
        BoolOption& option = *row.option;
        if (option.controlId != id) continue;
        const bool on = !gf_isControlChecked(id);
        gf_setControlChecked(id, on);
        option.value.store(on);
        gf_saveSetting(option);
        if (on)
            lf_react(row.on, row.onText);
        else
            lf_react(row.off, row.offText);
        lf_afterCheckBox(option, on);
        return true;
    }
    return false;
}

bool lf_handleComboBoxes(uintptr_t wParam) {
    static const std::array<SelectOption*, 7> order{&MATCHING_DEPTH, &MAX_PARK_SEL, &RANGE,       &AIRP_RANGE,
                                                    &AR_ABOVE_HEIGHT, &AIRP_HEIGHT, &MAX_LIVE_SEL};
    for (SelectOption* option : order) {
        const auto selected = lf_getComboText(option->controlId, wParam);
        if (!selected) continue;
        const auto index = static_cast<size_t>(selected->first);
        if (index >= option->choices.size()) return false;
        option->value.store(option->clamp(option->choices[index]));
        gf_saveSetting(*option);
        gf_showIntOption(*option);
        if (option == &MAX_PARK_SEL) {
            lf_announceResponse();
        } else if (option == &RANGE) {
            gf_updateRangeFromSetting();
            parkParamsChanged.store(true);
        } else if (option == &MAX_LIVE_SEL) {
            if (parkAirportLoaded.load())
                parkParamsChanged.store(true);
            else
                liveMaxChoice.store(option->value.load());
            // The live aircraft are the worker's: it removes the farthest above the limit.
            enforceMaxLiveRequest.store(true);
        }
        return true;
    }
    return false;
}

std::optional<std::pair<int, std::string>> lf_getComboText(uint16_t id, uintptr_t wParam) {
    if (lf_lowWord(wParam) != id || lf_highWord(wParam) != kComboSelectionChanged) return std::nullopt;
    const std::optional<ComboSelection> selection = gf_comboSelection(id);
    if (!selection) return std::nullopt;
    return std::pair<int, std::string>{selection->index, gf_utf16ToUtf8(selection->text)};
}

void lf_announceResponse() {
    if (!parkAirportLoaded.load()) return;
    parkParamsChanged.store(true);
    if (INITIAL_LOAD_ONLY.value.load()) {
        gf_clearStatusLine();
        return;
    }
    const int32_t seconds = secondCount.load();
    const int32_t wait = (seconds / kRenewalStepSeconds + 1) * kRenewalStepSeconds - seconds;
    if (wait > 0)
        gf_setStatusLine(
            fmt::format("{} will respond in {} second{} ...", kProgramId, wait, gf_pluralSuffixInt(wait)), false);
    staticRenewalPending.store(true);
}

int32_t gf_autoRangeNm(const AutoRangeInput& input) {
    if (input.onGround) return kRangeOnGroundNm;
    if (input.altitudeFt > AR_ABOVE_HEIGHT.value.load()) return kRangeHighAboveNm;
    if (input.altitudeFt > AIRP_HEIGHT.value.load()) return kRangeAirportHeightNm;
    const double d = input.firstAirportNm.value_or(kNoAirportDistanceNm);
    if (d <= kNearAirportNm) return kNearAirportRangeNm;
    if (d < kFarAirportNm) return gf_snapRadiusNm(static_cast<int32_t>(std::lround(d)) + kAirportRangeMarginNm);
    return kFarAirportRangeNm;
}

void gf_applyRange(int32_t nm) {
    const int32_t previous = RANGE.value.load();
    const int32_t clamped = RANGE.clamp(nm);
    RANGE.value.store(clamped);
    rangeNm.store(static_cast<double>(nm));
    rangeMeters.store(static_cast<int32_t>(nm * kMetersPerNauticalMile));
    if (clamped != previous) gf_showIntOption(RANGE);
}

void gf_updateAutoRange(const AutoRangeInput& input) { gf_applyRange(gf_autoRangeNm(input)); }

}  // namespace vorn
