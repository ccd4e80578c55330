#pragma once
// The few things that other threads may do to the main window: invalidate an
// area so that the GUI thread repaints it, and post the window its private
// messages. The Windows build talks to the real window; the portable build
// records the calls so that tests can see them.
#include <cstdint>

#include "app/window/layout.h"

namespace vorn {

// Private messages of the main window.
inline constexpr uint32_t kMsgStartWorker = 0x8001;  // WM_APP+1
inline constexpr uint32_t kMsgQuit = 0x8002;         // WM_APP+2

// Invalidates (with erase) one area of the main window; nothing when no window exists.
void gf_invalidateArea(WindowArea area) noexcept;
// Posts a private message to the main window; false when no window exists.
bool gf_postToMainWindow(uint32_t message) noexcept;
// Whether the main window exists.
bool gf_mainWindowExists() noexcept;

}  // namespace vorn
