#pragma once
// The saved position of the main window (the settings MAIN_WINDOW_X and
// MAIN_WINDOW_Y in parameters.xml).

namespace vorn {

// Reads the saved position before the window is created. A position stuck on
// a limit of its range (a window minimised at exit) is replaced by the default
// position and saved.
void gf_loadWindowPosition();
// The position at which the window is created.
int gf_windowX();
int gf_windowY();
// Saves the position of the window when the program ends; a position on a
// limit (minimised window) keeps the one saved before.
void gf_storeWindowPosition(int x, int y);

}  // namespace vorn
