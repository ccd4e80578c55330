#include "app/window/controls_win.h"

#include <fmt/format.h>

#include "app/window/control_display.h"
#include "app/window/control_layout.h"
#include "app/window/edit_boxes.h"
#include "core/log.h"
#include "core/panel/window_area.h"
#include "core/settings.h"
#include "core/utf.h"

namespace vorn {

namespace {

constexpr wchar_t kEnterKey = 13;

HMENU lf_childId(const OptionControl& control) {
    return reinterpret_cast<HMENU>(static_cast<uintptr_t>(control.controlId));
}

HWND lf_create(const wchar_t* className, const wchar_t* text, DWORD style, const ControlRect& r, HWND parent,
               HINSTANCE instance, OptionControl& control) {
    const HWND window = CreateWindowExW(0, className, text, style, r.x, r.y, r.width, r.height, parent,
                                        lf_childId(control), instance, nullptr);
    if (!window) gf_logMarked(fmt::format("Could not create the control {}", control.controlId));
    control.window.store(window);
    return window;
}

// The procedure a subclassed edit box had before, for everything it does not handle.
LRESULT lf_passOn(const OptionControl& control, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto previous = reinterpret_cast<WNDPROC>(control.previousWindowProc.load());
    return previous ? CallWindowProcW(previous, window, message, wParam, lParam)
                    : DefWindowProcW(window, message, wParam, lParam);
}

// Enter in an edit box is swallowed and handled; everything else goes on.
template <typename OnEnter>
LRESULT lf_editProc(const OptionControl& control, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                    OnEnter onEnter) {
    if (message == WM_CHAR && wParam == kEnterKey) {
        try {
            onEnter();
        } catch (const std::exception& e) {
            gf_logMarked(fmt::format("Edit box {} exception {}", control.controlId, e.what()));
        }
        return 0;
    }
    return lf_passOn(control, window, message, wParam, lParam);
}

LRESULT lf_textEditProc(StringOption& option, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return lf_editProc(option, window, message, wParam, lParam, [&option] { gf_enterInTextBox(option); });
}

LRESULT CALLBACK lf_blockCallsignEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return lf_textEditProc(BLOCK_CALLSIGN, window, message, wParam, lParam);
}
LRESULT CALLBACK lf_installPathEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return lf_textEditProc(ALL_INSTALL_PATH, window, message, wParam, lParam);
}
LRESULT CALLBACK lf_destinationEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return lf_textEditProc(DESTINATION, window, message, wParam, lParam);
}
LRESULT CALLBACK lf_percentEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return lf_editProc(parking_percentage, window, message, wParam, lParam, [] { gf_enterInPercentBox(); });
}
LRESULT CALLBACK lf_maxFitEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return lf_editProc(MAX_FIT_FL, window, message, wParam, lParam, [] { gf_enterInMaxFitBox(); });
}

WNDPROC lf_procedure(EditProcedure procedure) {
    switch (procedure) {
        case EditProcedure::BlockCallsign: return lf_blockCallsignEditProc;
        case EditProcedure::InstallPath: return lf_installPathEditProc;
        case EditProcedure::Destination: return lf_destinationEditProc;
        case EditProcedure::Percent: return lf_percentEditProc;
        case EditProcedure::MaxFit: return lf_maxFitEditProc;
        case EditProcedure::None: break;
    }
    return nullptr;
}

// A plain check box (the handler flips the mark), marked from the value, enabled.
void lf_createCheckBox(const ControlPlacement& p, HWND parent, HINSTANCE instance) {
    auto& option = static_cast<BoolOption&>(*p.control);
    const HWND window =
        lf_create(L"button", L"", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, gf_controlRect(p), parent, instance, option);
    if (!window) return;
    CheckDlgButton(parent, option.controlId, option.value.load() ? BST_CHECKED : BST_UNCHECKED);
    EnableWindow(window, TRUE);
}

// A bordered edit box, subclassed with its procedure, disabled until the run enables it.
void lf_createEditBox(const ControlPlacement& p, HWND parent, HINSTANCE instance) {
    const HWND window =
        lf_create(L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, gf_controlRect(p), parent, instance, *p.control);
    if (!window) return;
    // The previous procedure is kept before the new one can receive a message.
    p.control->previousWindowProc.store(GetWindowLongPtrW(window, GWLP_WNDPROC));
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(lf_procedure(p.procedure)));
    EnableWindow(window, FALSE);
}

// A push button with its caption, disabled until its action is possible.
void lf_createButton(const ControlPlacement& p, HWND parent, HINSTANCE instance) {
    auto& button = static_cast<ButtonOption&>(*p.control);
    const std::wstring caption = gf_utf8ToUtf16(button.name);
    const HWND window = lf_create(L"button", caption.c_str(), WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON,
                                  gf_controlRect(p), parent, instance, button);
    if (window) EnableWindow(window, FALSE);
}

// A drop-down list, enabled, showing its current value.
void lf_createComboBox(const ControlPlacement& p, HWND parent, HINSTANCE instance) {
    const HWND window = lf_create(L"ComboBox", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST,
                                  gf_controlRect(p), parent, instance, *p.control);
    if (window) gf_fillComboBox(static_cast<SelectOption&>(*p.control));
}

}  // namespace

void lf_createControls(HWND mainWindow, const CREATESTRUCTW* creation) {
    const HINSTANCE instance = creation ? creation->hInstance : GetModuleHandleW(nullptr);
    gf_installControlHooks();
    for (const ControlPlacement& placement : gf_controlLayout()) {
        switch (placement.control->kind) {
            case ControlKind::CheckBox: lf_createCheckBox(placement, mainWindow, instance); break;
            case ControlKind::NumberEdit:
            case ControlKind::TextEdit: lf_createEditBox(placement, mainWindow, instance); break;
            case ControlKind::Button: lf_createButton(placement, mainWindow, instance); break;
            case ControlKind::ComboBox: lf_createComboBox(placement, mainWindow, instance); break;
        }
    }
    gf_invalidateArea(WindowArea::Options);
}

}  // namespace vorn
