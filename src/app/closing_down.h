#pragma once

namespace vorn {

// The last call of every worker run: logs the exit reason, and posts the main
// window exactly one final message, WM_APP+1 to restart or WM_APP+2 to quit.
void lf_closingDown();

}  // namespace vorn
