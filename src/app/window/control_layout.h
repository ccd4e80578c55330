#pragma once
// The fixed layout of the option controls in the options area: every control
// with its column, width and (combo box) drop height, in creation order.
#include <cstdint>
#include <span>

#include "core/setting.h"

namespace vorn {

// Which subclass procedure an edit box gets.
enum class EditProcedure : uint8_t { None, BlockCallsign, InstallPath, Destination, Percent, MaxFit };

struct ControlPlacement {
    OptionControl* control;
    int x;
    int width;       // edit boxes, buttons and combo boxes
    int dropHeight;  // combo boxes: height with the list dropped
    EditProcedure procedure;
};

// A control's rectangle in the main window's client area.
struct ControlRect {
    int x, y, width, height;
};

inline constexpr int kCheckBoxSize = 12;
inline constexpr int kCheckBoxOffsetY = 2;
inline constexpr int kEditHeight = 16;
inline constexpr int kButtonHeight = 20;
inline constexpr int kComboOffsetY = -5;

// All 39 controls in creation order.
std::span<const ControlPlacement> gf_controlLayout();
// Where a control goes: check boxes 12 x 12 two pixels below the row, edit
// boxes 16 and buttons 20 high on the row, combo boxes 5 pixels above it.
ControlRect gf_controlRect(const ControlPlacement& placement);
// The placement of the control with this id; null when there is none.
const ControlPlacement* gf_findPlacement(uint16_t controlId);

}  // namespace vorn
