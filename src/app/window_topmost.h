#pragma once
// Keeping the main window above all other windows (ALWAYS_ON_TOP).

namespace vorn {

// Puts the main window on top of all others, or back among them; nothing
// when no window exists.
void gf_setMainWindowTopmost(bool topmost) noexcept;

}  // namespace vorn
