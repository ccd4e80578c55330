#include <windows.h>

#include "app/window/main_window_handle_win.h"
#include "app/window_topmost.h"

namespace vorn {

void gf_setMainWindowTopmost(bool topmost) noexcept {
    const HWND window = gf_mainWindowHandle();
    if (!window) return;
    SetWindowPos(window, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
}

}  // namespace vorn
