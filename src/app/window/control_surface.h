#pragma once
// The few things the option logic asks of the option controls, addressed by
// control id. The Windows build talks to the child windows of the main window;
// the portable build keeps a record (control_surface_record.h) that tests read
// and set. Callers hold no lock: a call from another thread is a cross-thread
// SendMessage that the GUI thread answers.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

bool gf_controlExists(uint16_t id);
bool gf_isControlChecked(uint16_t id);
void gf_setControlChecked(uint16_t id, bool checked);
bool gf_isControlEnabled(uint16_t id);
void gf_enableControlWindow(uint16_t id, bool enabled);
// Sets the control's text; false when there is no such control.
bool gf_setControlText(uint16_t id, std::wstring_view text);
// The control's text (at most 1023 units); none when there is no such control.
std::optional<std::wstring> gf_controlText(uint16_t id);

// Replaces a combo box's entries and selects one (none: no selection).
void gf_fillComboBox(uint16_t id, const std::vector<std::wstring>& entries, std::optional<size_t> selection);
// Selects an entry of a combo box (none: no selection); false when there is no such control.
bool gf_selectComboEntry(uint16_t id, std::optional<size_t> index);

struct ComboSelection {
    int index;
    std::wstring text;
};
// The selected entry of a combo box; none without a control or a selection.
std::optional<ComboSelection> gf_comboSelection(uint16_t id);

// Keeps the main window above all others, or not.
void gf_setMainWindowTopmost(bool topmost);

}  // namespace vorn
