#pragma once
// The areas of the main window that the panel model's writers ask to repaint.
// Any thread may call gf_invalidateArea after changing what an area shows; the
// window registers the function that does the repainting when it starts. Until
// then (and in programs without a window, such as most tests) it does nothing.
namespace vorn {

enum class WindowArea { Header, Panel, Options, Statistics, Status, All };

// What the window does with an invalidated area; called on the caller's thread.
using InvalidateAreaHook = void (*)(WindowArea area) noexcept;

// Installs (or with nullptr removes) the window's repaint notification.
void gf_setInvalidateAreaHook(InvalidateAreaHook hook) noexcept;

// Invalidates (with erase) one area of the main window; nothing when no window
// has registered.
void gf_invalidateArea(WindowArea area) noexcept;

}  // namespace vorn
