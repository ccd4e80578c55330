#pragma once
// The few things that other threads may do to the main window: have an area
// repainted (through the panel's invalidation notification, which
// gf_registerWindowSurface installs) and post the window its private messages.
// The Windows build talks to the real window; the portable build records the
// calls so that tests can see them.
#include <cstdint>

#include "core/panel/window_area.h"

namespace vorn {

// Private messages of the main window.
inline constexpr uint32_t kMsgStartWorker = 0x8001;  // WM_APP+1
inline constexpr uint32_t kMsgQuit = 0x8002;         // WM_APP+2

// Registers the window's repaint as the panel's invalidation notification
// (gf_invalidateArea); the program's start calls it before any thread runs.
void gf_registerWindowSurface() noexcept;
// Posts a private message to the main window; false when no window exists.
bool gf_postToMainWindow(uint32_t message) noexcept;
// Whether the main window exists.
bool gf_mainWindowExists() noexcept;

}  // namespace vorn
