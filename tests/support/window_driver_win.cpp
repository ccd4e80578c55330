#include "support/window_driver_win.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace vorn::test {

namespace {
constexpr UINT kSendTimeoutMs = 10000;
constexpr wchar_t kEnter = 13;
// Every second pixel in both directions is enough to see a text or a light.
constexpr int kPixelStep = 2;

// A 32-bit copy of a rectangle of the screen, with the handles it holds.
class ScreenCopy {
public:
    ScreenCopy(int width, int height)
        : width_(width), height_(height), screen_(GetDC(nullptr)), memory_(CreateCompatibleDC(screen_)) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        if (memory_) bitmap_ = CreateDIBSection(memory_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
        if (bitmap_) previous_ = SelectObject(memory_, bitmap_);
    }
    ~ScreenCopy() {
        if (previous_) SelectObject(memory_, previous_);
        if (bitmap_) DeleteObject(bitmap_);
        if (memory_) DeleteDC(memory_);
        if (screen_) ReleaseDC(nullptr, screen_);
    }
    ScreenCopy(const ScreenCopy&) = delete;
    ScreenCopy& operator=(const ScreenCopy&) = delete;

    bool take(POINT screenOrigin) const {
        if (!bits_ || !previous_) return false;
        const bool copied = BitBlt(memory_, 0, 0, width_, height_, screen_, screenOrigin.x, screenOrigin.y, SRCCOPY);
        GdiFlush();
        return copied;
    }
    uint32_t pixel(int x, int y) const { return static_cast<const uint32_t*>(bits_)[y * width_ + x]; }

private:
    int width_;
    int height_;
    HDC screen_;
    HDC memory_;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    void* bits_ = nullptr;
};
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
    // One copy of the rectangle, taken at once: read pixel by pixel, each read
    // is a round trip to the X server, and on a busy machine the whole status
    // line took seconds, long enough for a closing program's window to go.
    POINT origin{clientRect.left, clientRect.top};
    if (!ClientToScreen(window, &origin)) return 0;
    const int width = clientRect.right - clientRect.left;
    const int height = clientRect.bottom - clientRect.top;
    if (width <= 0 || height <= 0) return 0;
    const ScreenCopy copy(width, height);
    if (!copy.take(origin)) return 0;

    const auto within = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
    int count = 0;
    for (int y = 0; y < height; y += kPixelStep) {
        for (int x = 0; x < width; x += kPixelStep) {
            const uint32_t pixel = copy.pixel(x, y);  // 0x00RRGGBB
            if (within(static_cast<int>((pixel >> 16) & 0xff), GetRValue(colour)) &&
                within(static_cast<int>((pixel >> 8) & 0xff), GetGValue(colour)) &&
                within(static_cast<int>(pixel & 0xff), GetBValue(colour)))
                ++count;
        }
    }
    return count;
}

}  // namespace vorn::test
