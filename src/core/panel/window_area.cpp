#include "core/panel/window_area.h"

#include <atomic>

namespace vorn {

namespace {
std::atomic<InvalidateAreaHook> invalidateAreaHook{nullptr};
}  // namespace

void gf_setInvalidateAreaHook(InvalidateAreaHook hook) noexcept { invalidateAreaHook.store(hook); }

void gf_invalidateArea(WindowArea area) noexcept {
    if (const InvalidateAreaHook hook = invalidateAreaHook.load()) hook(area);
}

}  // namespace vorn
