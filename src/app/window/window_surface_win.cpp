#include <atomic>

#include "app/window/layout.h"
#include "app/window/main_window_handle_win.h"
#include "app/window/window_surface.h"

namespace vorn {

namespace {
std::atomic<HWND> mainWindowHandle{nullptr};

// Invalidates (with erase) one area of the main window; nothing when no window exists.
void lf_invalidateWindowArea(WindowArea area) noexcept {
    const HWND window = gf_mainWindowHandle();
    if (!window) return;
    const Rect r = gf_areaRect(area);
    const RECT rect{r.left, r.top, r.right, r.bottom};
    InvalidateRect(window, &rect, TRUE);
}
}  // namespace

HWND gf_mainWindowHandle() noexcept { return mainWindowHandle.load(); }
void gf_setMainWindowHandle(HWND window) noexcept { mainWindowHandle.store(window); }

void gf_registerWindowSurface() noexcept { gf_setInvalidateAreaHook(lf_invalidateWindowArea); }

bool gf_postToMainWindow(uint32_t message) noexcept {
    const HWND window = gf_mainWindowHandle();
    return window && PostMessageW(window, message, 0, 0);
}

bool gf_mainWindowExists() noexcept { return gf_mainWindowHandle() != nullptr; }

}  // namespace vorn
