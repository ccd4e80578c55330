#pragma once
#include <windows.h>

namespace vorn {

// WM_CREATE: makes all option controls in their fixed layout, installs the
// hooks that show values in them, and repaints the options area.
void lf_createControls(HWND mainWindow, const CREATESTRUCTW* creation);

}  // namespace vorn
