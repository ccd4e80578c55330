// Test-only messages of the hooked program. A hook on the GUI thread's
// message queue sees each message before the window procedure does:
//   WM_APP+16  the user entered the current folder as the install path
//              (an existing path: the run restarts).
#include <windows.h>

#include <filesystem>

#include <fmt/format.h>

#include "app/exit_reason.h"
#include "app/window/status_line.h"
#include "core/paths.h"
#include "core/product.h"
#include "core/settings.h"

namespace {

constexpr UINT kMsgEnterInstallPath = WM_APP + 16;

void lf_enterInstallPath() {
    using namespace vorn;
    gf_clearErrorStatus();
    gf_clearStatusLine();
    SIM_INSTALL_PATH.set(gf_pathToUtf8(std::filesystem::current_path()));
    gf_setStatusLine(fmt::format("Install path exists, {} will restart", kProgramId), true);
    gf_requestInstallPathRestart();
}

LRESULT CALLBACK lf_messageHook(int code, WPARAM removal, LPARAM message) {
    const auto* msg = reinterpret_cast<const MSG*>(message);
    if (code == HC_ACTION && removal == PM_REMOVE && msg->message == kMsgEnterInstallPath) {
        try {
            lf_enterInstallPath();
        } catch (...) {
            // A test sees the missing restart.
        }
    }
    return CallNextHookEx(nullptr, code, removal, message);
}

// Installed on the thread that runs the program's entry, the GUI thread.
const HHOOK messageHook = SetWindowsHookExW(WH_GETMESSAGE, lf_messageHook, nullptr, GetCurrentThreadId());

}  // namespace
