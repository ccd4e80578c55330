#include <gtest/gtest.h>

#include <thread>

#include "app/window/layout.h"
#include "app/window/window_surface.h"
#include "app/window/window_surface_record.h"
#include "core/panel/status_line.h"

namespace vorn {
namespace {

// Threads other than the GUI thread change the line's state and invalidate it;
// they never draw.
TEST(StatusLineSurfaceTest, OtherThreadsOnlyInvalidate) {
    gf_registerWindowSurface();
    auto& record = gf_windowSurfaceRecord();
    const int before = record.invalidations[static_cast<int>(WindowArea::Status)].load();
    std::thread([] { gf_setStatusLine("from a worker", false); }).join();
    std::thread([] { gf_setErrorStatus("from a worker"); }).join();
    EXPECT_EQ(record.invalidations[static_cast<int>(WindowArea::Status)].load(), before + 2);
}

}  // namespace
}  // namespace vorn
