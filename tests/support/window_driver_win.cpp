#include "support/window_driver_win.h"

#include <cstdlib>
#include <string>

namespace vorn::test {

namespace {
constexpr UINT kSendTimeoutMs = 10000;
constexpr wchar_t kEnter = 13;
// Every second pixel in both directions is enough to see a text or a light.
constexpr int kPixelStep = 2;
}  // namespace

LRESULT WindowDriver::send(HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    const auto start = std::chrono::steady_clock::now();
    SendMessageTimeoutW(target, message, wParam, lParam, SMTO_NORMAL, kSendTimeoutMs, &result);
    const auto took = std::chrono::steady_clock::now() - start;
    if (took > longest_) {
        longest_ = took;
        slowest_ = "message " + std::to_string(message) + " to control " + std::to_string(GetDlgCtrlID(target)) +
                   " wParam " + std::to_string(wParam);
    }
    return static_cast<LRESULT>(result);
}

LRESULT WindowDriver::prepare(HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(target, message, wParam, lParam, SMTO_NORMAL, kSendTimeoutMs, &result);
    return static_cast<LRESULT>(result);
}

void WindowDriver::click(uint16_t id) {
    send(main_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control(id)));
}

void WindowDriver::pick(uint16_t id, int index) {
    prepare(control(id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    send(main_, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(control(id)));
}

void WindowDriver::typeAndEnter(uint16_t id, std::wstring_view text) {
    const std::wstring copy(text);
    prepare(control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str()));
    send(control(id), WM_CHAR, kEnter, 1);
}

void WindowDriver::enable(uint16_t id) { EnableWindow(control(id), TRUE); }

std::wstring WindowDriver::text(uint16_t id) const {
    // WM_GETTEXT itself: GetWindowText does not ask a control of another process.
    wchar_t buffer[1024] = {};
    const LRESULT length = SendMessageW(control(id), WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer));
    return std::wstring(buffer, length > 0 ? static_cast<size_t>(length) : 0);
}

bool WindowDriver::checked(uint16_t id) const {
    return SendMessageW(control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool WindowDriver::enabled(uint16_t id) const { return IsWindowEnabled(control(id)) != FALSE; }

int WindowDriver::selection(uint16_t id) const {
    return static_cast<int>(SendMessageW(control(id), CB_GETCURSEL, 0, 0));
}

int countScreenPixels(HWND window, RECT clientRect, COLORREF colour, int tolerance) {
    // Pixel by pixel: a copy of the screen DC may show another process's window as it was.
    const auto within = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
    const HDC screen = GetDC(nullptr);
    int count = 0;
    for (int y = clientRect.top; y < clientRect.bottom; y += kPixelStep) {
        for (int x = clientRect.left; x < clientRect.right; x += kPixelStep) {
            POINT at{x, y};
            ClientToScreen(window, &at);
            const COLORREF c = GetPixel(screen, at.x, at.y);
            if (within(GetRValue(c), GetRValue(colour)) && within(GetGValue(c), GetGValue(colour)) &&
                within(GetBValue(c), GetBValue(colour)))
                ++count;
        }
    }
    ReleaseDC(nullptr, screen);
    return count;
}

}  // namespace vorn::test
