#pragma once
// The main window's handle (process-wide) for the Windows-only parts.
#include <windows.h>

namespace vorn {

HWND gf_mainWindowHandle() noexcept;
void gf_setMainWindowHandle(HWND window) noexcept;

}  // namespace vorn
