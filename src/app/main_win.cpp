// Process entry, message loop and window procedure of the main window.
#include <windows.h>

#include <chrono>
#include <ctime>
#include <exception>
#include <filesystem>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "app/window/controls_win.h"
#include "app/window/layout.h"
#include "app/window/main_window_handle_win.h"
#include "app/window/option_commands.h"
#include "app/window/paint_win.h"
#include "app/window/setting_saves.h"
#include "app/window/window_position.h"
#include "app/window/window_surface.h"
#include "app/worker.h"
#include "core/download.h"
#include "core/log.h"
#include "core/panel/panel_state.h"
#include "core/panel/status_line.h"
#include "core/paths.h"
#include "core/product.h"
#include "core/run_control/exit_reason.h"
#include "core/scoped_win.h"
#include "core/time_text.h"
#include "core/utf.h"

namespace vorn {

namespace {

constexpr UINT kTitleResource = 101;
constexpr UINT kIconResource = 100;
constexpr int kTitleBufferChars = 100;
// initInstance waits for the window state object at most this long.
constexpr auto kReadyPollInterval = std::chrono::milliseconds(50);
constexpr int kReadyPollCount = 18;

wchar_t title[kTitleBufferChars] = {};
// The worker thread slot (GUI thread only).
std::jthread workerSlot;
// A worker could not be started: no closing down will end the program.
bool workerStartFailed = false;

void lf_logException(std::string_view where, const std::exception& e) {
    gf_logMarked(fmt::format("{} exception {}", where, e.what()));
}

bool initInstance(HINSTANCE instance, const wchar_t* className) {
    for (int i = 0; !mainWindow.ready.load(); ++i) {
        if (i >= kReadyPollCount) return false;
        std::this_thread::sleep_for(kReadyPollInterval);
    }
    gf_loadWindowPosition();
    const HWND window = CreateWindowExW(0, className, className, WS_CAPTION | WS_SYSMENU, gf_windowX(), gf_windowY(),
                                        kMainWindowWidth, kMainWindowHeight, nullptr, nullptr, instance, nullptr);
    if (!window) return false;
    gf_setMainWindowHandle(window);
    ShowWindow(window, SW_SHOW);
    return UpdateWindow(window) != FALSE;
}

void onStartWorker() {
    if (workerSlot.joinable() && !workerFinished.load()) {
        gf_logMarked("A worker is still running, start request ignored");
        return;
    }
    workerFinished.store(false);
    std::jthread next(lf_workerThread);
    if (workerSlot.joinable()) {
        workerSlot.request_stop();
        workerSlot.join();
    }
    workerSlot = std::move(next);
}

void onQuit(HWND window) {
    RECT rect{};
    if (GetWindowRect(window, &rect)) gf_storeWindowPosition(rect.left, rect.top);
    gf_logLine(gf_timeToText(std::time(nullptr)));
    PostQuitMessage(0);
}

LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            // Control lookups go through the main window, which exists from here on.
            gf_setMainWindowHandle(window);
            lf_createControls(window, reinterpret_cast<const CREATESTRUCTW*>(lParam));
            return 0;
        case WM_COMMAND:
            if (lf_HandleWMCOMMAND(wParam)) return 0;
            return DefWindowProcW(window, message, wParam, lParam);
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            const HDC dc = BeginPaint(window, &ps);
            lf_paintMainWindow(dc);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_CLOSE:
            gf_setStatusLine(fmt::format("Close window button clicked, closing {} ...", kProgramId), false);
            // Painted now: the closing worker may end the program before an idle moment comes.
            UpdateWindow(window);
            gf_requestUserClose();
            if (workerStartFailed) onQuit(window);
            return 0;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC: {
            const HDC dc = reinterpret_cast<HDC>(wParam);
            SetBkMode(dc, OPAQUE);
            SetBkColor(dc, kControlBackground);
            SetDCBrushColor(dc, kControlBackground);
            return reinterpret_cast<LRESULT>(GetStockObject(DC_BRUSH));
        }
        case kMsgStartWorker:
            onStartWorker();
            return 0;
        case kMsgQuit:
            onQuit(window);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // No exception may leave a window procedure: it would cross the system's frames.
    try {
        return handleMessage(window, message, wParam, lParam);
    } catch (const std::system_error& e) {
        lf_logException("WndProc", e);
        if (message == kMsgStartWorker) {
            gf_setErrorStatus(fmt::format("Could not start the worker: {}", e.what()));
            gf_requestStop(ExitReason::SystemError, 0);
            workerStartFailed = true;
        }
    } catch (const std::exception& e) {
        lf_logException("WndProc", e);
        gf_setStatusLine(fmt::format("WndProc exception {}", e.what()), false);
    } catch (...) {
        gf_logMarked("WndProc: unknown exception");
    }
    return 0;
}

int lf_runApplication(HINSTANCE instance) {
    if (LoadStringW(instance, kTitleResource, title, kTitleBufferChars) == 0) {
        gf_logLine("Failed to load application title");
        return 0;
    }
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WndProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
    wc.hIconSm = wc.hIcon;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = title;
    if (!RegisterClassExW(&wc)) {
        gf_logLine("Failed to register window class");
        return 0;
    }
    if (!initInstance(instance, title)) {
        gf_logLine("initInstance failed");
        return 0;
    }
    try {
        const std::filesystem::path dataFolder = gf_dataFolder();
        if (!std::filesystem::exists(dataFolder)) std::filesystem::create_directories(dataFolder);
    } catch (const std::filesystem::filesystem_error& e) {
        gf_logLine(fmt::format("Failed to create directory: {}", e.what()));
    }
    if (gf_mainWindowHandle()) PostMessageW(gf_mainWindowHandle(), kMsgStartWorker, 0, 0);

    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    gf_waitForSettingSaves();
    return static_cast<int>(msg.wParam);
}

}  // namespace

}  // namespace vorn

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    using namespace vorn;
    // Never released: the system frees it when the process ends.
    const HANDLE instanceMutex = CreateMutexW(nullptr, FALSE, kInstanceMutexName.data());
    if (GetLastError() == ERROR_ALREADY_EXISTS) return -1;
    (void)instanceMutex;
    // From here on the panel's writers repaint through the window.
    gf_registerWindowSurface();

    std::string logError;
    try {
        gf_openLog();
    } catch (const std::exception& e) {
        // Without a log the program still runs; the user sees why nothing is logged.
        logError = e.what();
    }
    if (!logError.empty()) gf_setErrorStatus(logError);
    // libcurl's process-wide state, before any worker may download.
    const CurlGlobal curlGlobal;
    const int result = lf_runApplication(instance);
    // The last worker has posted its final message; wait for it to end.
    return result;
}
