#pragma once
// The saved position of the main window.

namespace vorn {

inline constexpr int kDefaultWindowX = 400;
inline constexpr int kDefaultWindowY = 20;
inline constexpr int kWindowPositionMin = -30000;
inline constexpr int kWindowPositionMax = 30000;

// The position at which the window is created.
int gf_windowX();
int gf_windowY();
// Stores the position of the window when the program ends.
void gf_storeWindowPosition(int x, int y);

}  // namespace vorn
