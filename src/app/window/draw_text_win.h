#pragma once
// Text drawing into the main window during a paint.
#include <windows.h>

#include <string_view>

#include "app/window/layout.h"

namespace vorn {

// The device context of the paint in progress (GUI thread only).
void gf_setPaintDc(HDC dc) noexcept;
HDC gf_paintDc() noexcept;

// Draws a UTF-8 text at window pixel (x, y) in the given colour. A text that
// does not convert is logged and not drawn.
void lf_drawText(int x, int y, std::string_view text, Colour colour);
// A label: black when enabled, grey when not.
void lf_drawLabel(int x, int y, std::string_view text, bool enabled);

}  // namespace vorn
