#include "app/window/control_layout.h"
#include "app/window/control_surface.h"
#include "app/window/control_surface_record.h"

namespace vorn {

namespace {

// The state of a laid-out control; null for an unknown or missing id.
ControlState* lf_state(ControlSurfaceRecord& record, uint16_t id) {
    if (!gf_findPlacement(id) || record.missing.count(id)) return nullptr;
    return &record.controls[id];
}

}  // namespace

ControlSurfaceRecord& gf_controlSurfaceRecord() {
    static ControlSurfaceRecord record;
    return record;
}

bool gf_controlExists(uint16_t id) {
    auto& record = gf_controlSurfaceRecord();
    std::lock_guard lock(record.mutex);
    return lf_state(record, id) != nullptr;
}

bool gf_isControlChecked(uint16_t id) {
    auto& record = gf_controlSurfaceRecord();
    std::lock_guard lock(record.mutex);
    const ControlState* state = lf_state(record, id);
    return state && state->checked;
}

void gf_setControlChecked(uint16_t id, bool checked) {
    auto& record = gf_controlSurfaceRecord();
    std::lock_guard lock(record.mutex);
    if (ControlState* state = lf_state(record, id)) state->checked = checked;
}

bool gf_isControlEnabled(uint16_t id) {
    auto& record = gf_controlSurfaceRecord();
    std::lock_guard lock(record.mutex);
    const ControlState* state = lf_state(record, id);
    return state && state->enabled;
}

void gf_enableControlWindow(uint16_t id, bool enabled) {
    auto& record = gf_controlSurfaceRecord();
    std::lock_guard lock(record.mutex);
    if (ControlState* state = lf_state(record, id)) state->enabled = enabled;
}

bool gf_setControlText(uint16_t id, std::wstring_view text) {
    auto& record = gf_controlSurfaceRecord();
    std::lock_guard lock(record.mutex);
    ControlState* state = lf_state(record, id);
    if (!state) return false;
    state->text.assign(text);
    return true;
}

std::optional<std::wstring> gf_controlText(uint16_t id) {
    auto& record = gf_controlSurfaceRecord();
    std::lock_guard lock(record.mutex);
    const ControlState* state = lf_state(record, id);
    if (!state) return std::nullopt;
    return state->text;
}

void gf_fillComboBox(uint16_t id, const std::vector<std::wstring>& entries, std::optional<size_t> selection) {
    auto& record = gf_controlSurfaceRecord();
    std::lock_guard lock(record.mutex);
    if (ControlState* state = lf_state(record, id)) {
        state->entries = entries;
        state->selection = selection;
    }
}

bool gf_selectComboEntry(uint16_t id, std::optional<size_t> index) {
    auto& record = gf_controlSurfaceRecord();
    std::lock_guard lock(record.mutex);
    ControlState* state = lf_state(record, id);
    if (!state) return false;
    state->selection = index && *index < state->entries.size() ? index : std::nullopt;
    return true;
}

std::optional<ComboSelection> gf_comboSelection(uint16_t id) {
    auto& record = gf_controlSurfaceRecord();
    std::lock_guard lock(record.mutex);
    const ControlState* state = lf_state(record, id);
    if (!state || !state->selection) return std::nullopt;
    return ComboSelection{static_cast<int>(*state->selection), state->entries[*state->selection]};
}

void gf_setMainWindowTopmost(bool topmost) {
    auto& record = gf_controlSurfaceRecord();
    std::lock_guard lock(record.mutex);
    record.topmost = topmost;
}

}  // namespace vorn
