// Test-only parts of the hooked program. Its downloads (start-up's version
// check, park files) go to a closed port of this machine, never to the
// network, or to the loopback server that CORVANE_DOWNLOAD_BASE_URL names
// ("https://127.0.0.1:<port>/downloads/"); with it every download takes the
// main loop's short limits, so a server that never answers costs the start-up
// seconds, not minutes. Two more switches go with that address:
//   CORVANE_DOWNLOAD_PROGRAM_LIMITS=1  every download keeps the program's own
//              limits (the start-up's 15 s connection limit), as a user's run
//              has them.
//   CORVANE_DOWNLOAD_CA_FILE=<PEM file>  the only CA the downloads trust (the
//              test HTTPS server's), as a path the program opens.
// A hook on the GUI thread's message queue sees each message before the
// window procedure does:
//   WM_APP+16  the user entered the current folder as the install path
//              (an existing path: the run restarts).
//   WM_APP+17  log "Test: second {secondCount} sim light {0|1}": what the
//              main loop counted and whether the panel's Sim light is on.
//   WM_APP+18  log "Test: link light {0|1} version {text}": the panel's link
//              light and the live-traffic application's version text.
//   WM_APP+19  log "Test: status line {text}": what the status line shows.
//   WM_APP+20  log "Test: park airport {code} stands {n} max park {n} texts
//              {text1}|{text2}": the panel's park airport.
//   WM_APP+21  log "Test: panel {text}|{text}|..." and "Test: labels
//              {text}|...": the texts the next paint draws in the panel and
//              beside the options.
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/window/edit_boxes.h"
#include "app/window/window_picture.h"
#include "core/download.h"
#include "core/log.h"
#include "core/panel/panel_requests.h"
#include "core/panel/panel_state.h"
#include "core/panel/status_line.h"
#include "core/paths.h"
#include "core/product.h"
#include "core/run_control/exit_reason.h"
#include "core/settings.h"

namespace {

constexpr UINT kMsgEnterInstallPath = WM_APP + 16;
constexpr UINT kMsgLogLoopState = WM_APP + 17;
constexpr UINT kMsgLogLinkState = WM_APP + 18;
constexpr UINT kMsgLogStatusLine = WM_APP + 19;
constexpr UINT kMsgLogParkAirport = WM_APP + 20;
constexpr UINT kMsgLogPanel = WM_APP + 21;

// What the install-path box does with the typed text, through its own function.
void lf_enterInstallPath() {
    using namespace vorn;
    lf_processInstallPath(gf_pathToUtf8(std::filesystem::current_path()));
}

void lf_logLoopState() {
    using namespace vorn;
    gf_logLine(fmt::format("Test: second {} sim light {}", secondCount.load(), mainWindow.simLight.load() ? 1 : 0));
}

void lf_logLinkState() {
    using namespace vorn;
    gf_logLine(fmt::format("Test: link light {} version {}", mainWindow.linkLight.load() ? 1 : 0,
                           mainWindow.liveTrafficVersionText.get()));
}

void lf_logStatusLine() {
    using namespace vorn;
    gf_logLine(fmt::format("Test: status line {}", gf_statusLineView().text));
}

void lf_logParkAirport() {
    using namespace vorn;
    gf_logLine(fmt::format("Test: park airport {} stands {} max park {} texts {}|{}", mainWindow.parkAirportCode.get(),
                           mainWindow.standsCount.load(), mainWindow.wantedStatic.load(),
                           mainWindow.parkAirportText1.get(), mainWindow.parkAirportText2.get()));
}

std::string lf_joined(const std::vector<vorn::TextItem>& items) {
    std::string out;
    for (const vorn::TextItem& item : items) out += (out.empty() ? "" : "|") + item.text;
    return out;
}

void lf_logPanel() {
    using namespace vorn;
    const WindowValues values = gf_windowValues();
    gf_logLine("Test: panel " + lf_joined(gf_panelPicture(values).texts));
    gf_logLine("Test: labels " + lf_joined(gf_labelTexts(values)));
}

LRESULT CALLBACK lf_messageHook(int code, WPARAM removal, LPARAM message) {
    const auto* msg = reinterpret_cast<const MSG*>(message);
    if (code == HC_ACTION && removal == PM_REMOVE) {
        try {
            if (msg->message == kMsgEnterInstallPath) lf_enterInstallPath();
            if (msg->message == kMsgLogLoopState) lf_logLoopState();
            if (msg->message == kMsgLogLinkState) lf_logLinkState();
            if (msg->message == kMsgLogStatusLine) lf_logStatusLine();
            if (msg->message == kMsgLogParkAirport) lf_logParkAirport();
            if (msg->message == kMsgLogPanel) lf_logPanel();
        } catch (...) {
            // A test sees the missing restart or line.
        }
    }
    return CallNextHookEx(nullptr, code, removal, message);
}

// The value of an environment variable; empty when it is not set.
std::string lf_environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Set before the program's entry runs.
const bool downloadsStayLocal = [] {
    vorn::DownloadSeam seam;
    seam.baseUrl = "https://127.0.0.1:1/downloads/";
    if (const std::string base = lf_environment("CORVANE_DOWNLOAD_BASE_URL"); !base.empty()) {
        seam.baseUrl = base;
        if (lf_environment("CORVANE_DOWNLOAD_PROGRAM_LIMITS") != "1") {
            seam.connectTimeout = vorn::kMainLoopDownloadLimits.connectTimeout;
            seam.lowSpeedTime = vorn::kMainLoopDownloadLimits.lowSpeedTime;
        }
        seam.caFile = lf_environment("CORVANE_DOWNLOAD_CA_FILE");
    }
    vorn::gf_setDownloadSeam(seam);
    return true;
}();

// Installed on the thread that runs the program's entry, the GUI thread.
const HHOOK messageHook = SetWindowsHookExW(WH_GETMESSAGE, lf_messageHook, nullptr, GetCurrentThreadId());

}  // namespace
