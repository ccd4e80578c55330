#include "app/window/control_layout.h"

#include <array>

#include "core/settings.h"

namespace vorn {

namespace {

using P = EditProcedure;

// Built on first use: the setting objects are globals of another file.
const std::array<ControlPlacement, 39>& lf_layout() {
    static const std::array<ControlPlacement, 39> layout{{
        {&ALL_INSTALL_PATH, 111, 1200, 0, P::InstallPath},
        {&SCAN_LIVERIES, 5, 0, 0, P::None},
        {&LIG_AUTOMATIC, 217, 0, 0, P::None},
        {&LIG_PRIORITIZE, 450, 0, 0, P::None},
        {&SUPPRESS_STUB, 536, 0, 0, P::None},
        {&LOG, 652, 0, 0, P::None},
        {&ALWAYS_ON_TOP, 748, 0, 0, P::None},
        {&SCAN_AIRPORTS, 5, 0, 0, P::None},
        {&AFG_AUTOMATIC, 217, 0, 0, P::None},
        {&NAV_LIGHTS_WHILE_PARKED, 652, 0, 0, P::None},
        {&LEARN_SOFT, 748, 0, 0, P::None},
        {&MATCHING_DEPTH, 217, 40, 120, P::None},
        {&LIGHT_AIRCRAFT, 323, 0, 0, P::None},
        {&HELICOPTERS, 430, 0, 0, P::None},
        {&HIGH_PERF_AIRCRAFT, 536, 0, 0, P::None},
        {&AEROWINX, 652, 0, 0, P::None},
        {&GUID_CHANGES, 748, 0, 0, P::None},
        {&RANGE, 217, 50, 200, P::None},
        {&AUTO_RANGE, 323, 0, 0, P::None},
        {&AR_ABOVE_HEIGHT, 455, 70, 230, P::None},
        {&COLLISION_USER_GND, 217, 0, 0, P::None},
        {&COLLISION_USER_AIR, 323, 0, 0, P::None},
        {&COLLISION_LIVE_PARKED_GND, 430, 0, 0, P::None},
        {&BLOCK_CALLSIGN, 217, 100, 0, P::BlockCallsign},
        {&unblockButton, 323, 70, 0, P::None},
        {&MAX_PARK_SEL, 323, 55, 144, P::None},
        {&MAX_LIVE_SEL, 536, 55, 144, P::None},
        {&DESTINATION, 217, 50, 0, P::Destination},
        {&AIRP_RANGE, 353, 45, 144, P::None},
        {&AIRP_HEIGHT, 566, 70, 230, P::None},
        {&STRAIGHT_PBS_ONLY, 652, 0, 0, P::None},
        {&PARK_FAKE, 5, 0, 0, P::None},
        {&WEEK, 71, 0, 0, P::None},
        {&PARK_SOFT, 151, 0, 0, P::None},
        {&parking_percentage, 323, 34, 0, P::Percent},
        {&INITIAL_LOAD_ONLY, 430, 0, 0, P::None},
        {&MAX_FIT_FL, 566, 34, 0, P::MaxFit},
        {&rereadButton, 758, 90, 0, P::None},
        {&flushStaticButton, 758, 90, 0, P::None},
    }};
    return layout;
}

}  // namespace

std::span<const ControlPlacement> gf_controlLayout() { return lf_layout(); }

ControlRect gf_controlRect(const ControlPlacement& placement) {
    const OptionControl& control = *placement.control;
    switch (control.kind) {
        case ControlKind::CheckBox:
            return {placement.x, control.row + kCheckBoxOffsetY, kCheckBoxSize, kCheckBoxSize};
        case ControlKind::NumberEdit:
        case ControlKind::TextEdit:
            return {placement.x, control.row, placement.width, kEditHeight};
        case ControlKind::Button:
            return {placement.x, control.row, placement.width, kButtonHeight};
        case ControlKind::ComboBox:
            return {placement.x, control.row + kComboOffsetY, placement.width, placement.dropHeight};
    }
    return {};
}

const ControlPlacement* gf_findPlacement(uint16_t controlId) {
    for (const ControlPlacement& placement : lf_layout())
        if (placement.control->controlId == controlId) return &placement;
    return nullptr;
}

}  // namespace vorn
