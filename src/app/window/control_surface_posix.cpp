#include "app/window/control_layout.h"
#include "app/window/control_surface.h"
#include "app/window/control_surface_record.h"

namespace vorn {

namespace {

// Runs fn on the state of a laid-out control (null for an unknown or missing id)
// under the record's lock.
template <typename Fn>
auto lf_withState(uint16_t id, Fn fn) {
    auto& record = gf_controlSurfaceRecord();
    std::lock_guard lock(record.mutex);
    ControlState* state = gf_findPlacement(id) && !record.missing.count(id) ? &record.controls[id] : nullptr;
    return fn(state);
}

}  // namespace

ControlSurfaceRecord& gf_controlSurfaceRecord() {
    static ControlSurfaceRecord record;
    return record;
}

bool gf_controlExists(uint16_t id) {
    return lf_withState(id, [](ControlState* state) { return state != nullptr; });
}

bool gf_isControlChecked(uint16_t id) {
    return lf_withState(id, [](ControlState* state) { return state && state->checked; });
}

void gf_setControlChecked(uint16_t id, bool checked) {
    lf_withState(id, [checked](ControlState* state) {
        if (state) state->checked = checked;
    });
}

bool gf_isControlEnabled(uint16_t id) {
    return lf_withState(id, [](ControlState* state) { return state && state->enabled; });
}

void gf_enableControlWindow(uint16_t id, bool enabled) {
    lf_withState(id, [enabled](ControlState* state) {
        if (state) state->enabled = enabled;
    });
}

bool gf_setControlText(uint16_t id, std::wstring_view text) {
    return lf_withState(id, [text](ControlState* state) {
        if (state) state->text.assign(text);
        return state != nullptr;
    });
}

std::optional<std::wstring> gf_controlText(uint16_t id) {
    return lf_withState(id, [](ControlState* state) {
        return state ? std::optional<std::wstring>(state->text) : std::nullopt;
    });
}

void gf_fillComboBox(uint16_t id, const std::vector<std::wstring>& entries, std::optional<size_t> selection) {
    lf_withState(id, [&entries, selection](ControlState* state) {
        if (!state) return;
        state->entries = entries;
        state->selection = selection;
    });
}

bool gf_selectComboEntry(uint16_t id, std::optional<size_t> index) {
    return lf_withState(id, [index](ControlState* state) {
        if (state) state->selection = index && *index < state->entries.size() ? index : std::nullopt;
        return state != nullptr;
    });
}

std::optional<ComboSelection> gf_comboSelection(uint16_t id) {
    return lf_withState(id, [](ControlState* state) -> std::optional<ComboSelection> {
        if (!state || !state->selection || *state->selection >= state->entries.size()) return std::nullopt;
        return ComboSelection{static_cast<int>(*state->selection), state->entries[*state->selection]};
    });
}

void gf_setMainWindowTopmost(bool topmost) {
    auto& record = gf_controlSurfaceRecord();
    std::lock_guard lock(record.mutex);
    record.topmost = topmost;
}

}  // namespace vorn
