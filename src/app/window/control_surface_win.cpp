#include <windows.h>

#include <array>

#include "app/window/control_surface.h"
#include "app/window/main_window_handle_win.h"

namespace vorn {

namespace {

// The longest text read back from an edit box, in UTF-16 units.
constexpr int kControlTextUnits = 1023;
// The longest combo-box entry read back, in UTF-16 units.
constexpr int kComboTextUnits = 256;

HWND lf_control(uint16_t id) {
    const HWND main = gf_mainWindowHandle();
    return main ? GetDlgItem(main, id) : nullptr;
}

}  // namespace

bool gf_controlExists(uint16_t id) { return lf_control(id) != nullptr; }

bool gf_isControlChecked(uint16_t id) {
    const HWND control = lf_control(id);
    return control && SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void gf_setControlChecked(uint16_t id, bool checked) {
    if (const HWND control = lf_control(id)) SendMessageW(control, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool gf_isControlEnabled(uint16_t id) {
    const HWND control = lf_control(id);
    return control && IsWindowEnabled(control);
}

void gf_enableControlWindow(uint16_t id, bool enabled) {
    if (const HWND control = lf_control(id)) EnableWindow(control, enabled ? TRUE : FALSE);
}

bool gf_setControlText(uint16_t id, std::wstring_view text) {
    const HWND control = lf_control(id);
    if (!control) return false;
    const std::wstring copy(text);
    SetWindowTextW(control, copy.c_str());
    return true;
}

std::optional<std::wstring> gf_controlText(uint16_t id) {
    const HWND control = lf_control(id);
    if (!control) return std::nullopt;
    std::array<wchar_t, kControlTextUnits + 1> buffer{};
    const int length = GetWindowTextW(control, buffer.data(), static_cast<int>(buffer.size()));
    if (length <= 0) return std::wstring();
    return std::wstring(buffer.data(), static_cast<size_t>(length));
}

void gf_fillComboBox(uint16_t id, const std::vector<std::wstring>& entries, std::optional<size_t> selection) {
    const HWND control = lf_control(id);
    if (!control || !IsWindow(control)) return;
    SendMessageW(control, CB_RESETCONTENT, 0, 0);
    for (const std::wstring& entry : entries)
        SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    if (selection) SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(*selection), 0);
}

bool gf_selectComboEntry(uint16_t id, std::optional<size_t> index) {
    const HWND control = lf_control(id);
    if (!control) return false;
    SendMessageW(control, CB_SETCURSEL, index ? static_cast<WPARAM>(*index) : static_cast<WPARAM>(-1), 0);
    return true;
}

std::optional<ComboSelection> gf_comboSelection(uint16_t id) {
    const HWND control = lf_control(id);
    if (!control) return std::nullopt;
    const LRESULT index = SendMessageW(control, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR) return std::nullopt;
    const LRESULT length = SendMessageW(control, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR || length >= kComboTextUnits) return std::nullopt;
    std::array<wchar_t, kComboTextUnits> buffer{};
    const LRESULT copied =
        SendMessageW(control, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
    if (copied == CB_ERR) return std::nullopt;
    return ComboSelection{static_cast<int>(index), std::wstring(buffer.data(), static_cast<size_t>(copied))};
}

void gf_setMainWindowTopmost(bool topmost) {
    if (const HWND main = gf_mainWindowHandle())
        SetWindowPos(main, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
}

}  // namespace vorn
