#pragma once
#include <windows.h>

#include "app/window/layout.h"

namespace vorn {

// The whole WM_PAINT body, between BeginPaint and EndPaint.
void lf_paintMainWindow(HDC dc);
// The status line: red with the error, or green with the message.
void lf_paintStatusLine(HDC dc);
// The window's brushes and pens (created once, kept until the process ends).
HBRUSH gf_brush(Colour colour);

}  // namespace vorn
