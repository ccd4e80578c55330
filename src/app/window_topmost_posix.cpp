#include "app/window_topmost.h"

namespace vorn {

// The portable build has no window.
void gf_setMainWindowTopmost(bool) noexcept {}

}  // namespace vorn
