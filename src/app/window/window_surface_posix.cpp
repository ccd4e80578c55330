#include "app/window/window_surface.h"

#include "app/window/window_surface_record.h"

namespace vorn {

WindowSurfaceRecord& gf_windowSurfaceRecord() {
    static WindowSurfaceRecord record;
    return record;
}

namespace {
void lf_recordInvalidation(WindowArea area) noexcept {
    auto& r = gf_windowSurfaceRecord();
    r.invalidations[static_cast<int>(area)].fetch_add(1);
}
}  // namespace

void gf_registerWindowSurface() noexcept { gf_setInvalidateAreaHook(lf_recordInvalidation); }

bool gf_postToMainWindow(uint32_t message) noexcept {
    auto& r = gf_windowSurfaceRecord();
    std::lock_guard lock(r.mutex);
    r.posted.push_back(message);
    return true;
}

bool gf_mainWindowExists() noexcept { return true; }

}  // namespace vorn
