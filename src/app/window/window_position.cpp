#include "app/window/window_position.h"

#include <algorithm>
#include <atomic>

namespace vorn {

namespace {
std::atomic<int> windowX{kDefaultWindowX};
std::atomic<int> windowY{kDefaultWindowY};
}  // namespace

int gf_windowX() { return windowX.load(); }
int gf_windowY() { return windowY.load(); }

void gf_storeWindowPosition(int x, int y) {
    windowX = std::clamp(x, kWindowPositionMin, kWindowPositionMax);
    windowY = std::clamp(y, kWindowPositionMin, kWindowPositionMax);
}

}  // namespace vorn
