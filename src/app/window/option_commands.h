#pragma once
// What a click on a button or check box, or a pick in a combo box, does: the
// setting changes and is saved at once, the status line shows a message where
// the option has one, and the change is applied (other controls greyed, a
// request raised for the worker, or a restart asked for).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace vorn {

// WM_COMMAND (GUI thread): true when one of the handlers acted.
bool lf_HandleWMCOMMAND(uintptr_t wParam);
bool lf_handleButtons(uint16_t id);
bool lf_handleCheckBoxes(uint16_t id);
bool lf_handleComboBoxes(uintptr_t wParam);
// The selected entry {index, text} of combo box id when wParam is its
// CBN_SELCHANGE notification; none otherwise.
std::optional<std::pair<int, std::string>> lf_getComboText(uint16_t id, uintptr_t wParam);

// The "will respond" message of the parking options and the static renewal request.
void lf_announceResponse();

// What the automatic range depends on.
struct AutoRangeInput {
    bool onGround = false;
    double altitudeFt = 0.0;
    // Distance to the first park airport; none when the list is empty.
    std::optional<double> firstAirportNm;
};
// The automatic injection radius in nautical miles (before clamping into RANGE's limits).
int32_t gf_autoRangeNm(const AutoRangeInput& input);
// RANGE := nm clamped (not saved), rangeNm and rangeMeters set, the RANGE box
// moved to the new value when it changed.
void gf_applyRange(int32_t nm);
// gf_applyRange(gf_autoRangeNm(input)): the worker calls it at start-up, when
// autoRangeRequest is raised and every 30 seconds while AUTO_RANGE is on.
void gf_updateAutoRange(const AutoRangeInput& input);

}  // namespace vorn
