#include "app/window/control_display.h"

#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "app/window/control_layout.h"
#include "app/window/control_surface.h"
#include "core/log.h"
#include "core/number_text.h"
#include "core/panel/window_area.h"
#include "core/utf.h"

namespace vorn {

namespace {

void lf_logMissingControl(uint16_t controlId) { gf_logLine(fmt::format("GetDlgItem failed for ID {}", controlId)); }

// Writes a UTF-8 text into an edit box and repaints the options area.
void lf_writeText(uint16_t controlId, std::string_view text) {
    try {
        const std::wstring wide = gf_utf8ToUtf16(text);
        if (!gf_setControlText(controlId, wide)) {
            lf_logMissingControl(controlId);
            return;
        }
        gf_invalidateArea(WindowArea::Options);
    } catch (const win32::Utf8ConversionException& e) {
        gf_logLine(fmt::format("Utf8ConversionException: {}", e.what()));
    }
}

void lf_refreshControl(OptionControl& control) {
    // A setting that the window lays out no control for (MAX_FIT, shown in
    // hours by the MAX_FIT_FL box) has nothing to refresh.
    if (!gf_findPlacement(control.controlId)) return;
    switch (control.kind) {
        case ControlKind::CheckBox:
            gf_setControlChecked(control.controlId, static_cast<BoolOption&>(control).value.load());
            break;
        case ControlKind::ComboBox:
            gf_fillComboBox(static_cast<SelectOption&>(control));
            break;
        case ControlKind::NumberEdit: {
            auto& option = static_cast<EditOption&>(control);
            if (option.isFloat)
                gf_showFloatOption(option);
            else
                gf_showIntOption(option);
            break;
        }
        case ControlKind::TextEdit:
            gf_showStringOption(static_cast<StringOption&>(control));
            break;
        case ControlKind::Button:
            break;
    }
}

void lf_enableControl(OptionControl& control, bool enabled) { gf_enableControlWindow(control.controlId, enabled); }

}  // namespace

void gf_showIntOption(IntWithControl option) {
    const uint16_t id = option.control->controlId;
    if (option.control->kind == ControlKind::ComboBox) {
        const auto& select = static_cast<const SelectOption&>(*option.setting);
        if (!gf_selectComboEntry(id, select.selectionIndex())) {
            lf_logMissingControl(id);
            return;
        }
        gf_invalidateArea(WindowArea::Options);
        return;
    }
    lf_writeText(id, fmt::format("{}", option.setting->value.load()));
}

void gf_showFloatOption(EditOption& option) { lf_writeText(option.controlId, gf_numberText(option.floatValue())); }

void gf_showStringOption(StringOption& option) { lf_writeText(option.controlId, option.value()); }

void lf_showText(uint16_t controlId) { gf_setControlText(controlId, std::wstring_view()); }

std::wstring lf_getControlText(uint16_t controlId) {
    std::optional<std::wstring> text = gf_controlText(controlId);
    if (!text) {
        lf_logMissingControl(controlId);
        return {};
    }
    return std::move(*text);
}

std::string lf_getTextFromId(uint16_t controlId) {
    try {
        return gf_utf16ToUtf8(lf_getControlText(controlId));
    } catch (const win32::Utf8ConversionException& e) {
        gf_logMarked(fmt::format("{} {}", "lf_getTextFromId", e.what()));
        return {};
    }
}

void gf_fillComboBox(SelectOption& option) {
    std::vector<std::wstring> entries;
    entries.reserve(option.choices.size());
    for (const int32_t choice : option.choices) entries.push_back(gf_utf8ToUtf16(fmt::format("{}", choice)));
    gf_fillComboBox(option.controlId, entries, option.selectionIndex());
}

void gf_installControlHooks() {
    gf_setControlRefreshHook(lf_refreshControl);
    gf_setControlEnableHook(lf_enableControl);
}

}  // namespace vorn
