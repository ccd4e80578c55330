#pragma once
// Drives the running program's main window from a test as a user would: the
// messages that a click, a pick in a combo box or typing and Enter send. The
// messages that carry the user's action (the command, the Enter) are sent
// synchronously and timed, so a test can tell how long the program's GUI
// thread took to answer them; what only prepares the action is not timed.
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn::test {

class WindowDriver {
public:
    explicit WindowDriver(HWND mainWindow) : main_(mainWindow) {}

    HWND control(uint16_t id) const { return GetDlgItem(main_, id); }
    // The WM_COMMAND (BN_CLICKED) that a click on a check box or button sends its parent.
    void click(uint16_t id);
    // Selects an entry and sends the CBN_SELCHANGE notification of a user's pick.
    void pick(uint16_t id, int index);
    // Types a text into an edit box and presses Enter.
    void typeAndEnter(uint16_t id, std::wstring_view text);
    // What the run's start-up does before a user can type into a box.
    void enable(uint16_t id);

    std::wstring text(uint16_t id) const;
    bool checked(uint16_t id) const;
    bool enabled(uint16_t id) const;
    int selection(uint16_t id) const;

    // The longest time one sent message took to be answered.
    std::chrono::milliseconds longest() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(longest_);
    }
    // Which message took longest.
    const std::string& slowest() const { return slowest_; }
    // Sends a message and times it.
    LRESULT send(HWND target, UINT message, WPARAM wParam, LPARAM lParam);

private:
    LRESULT prepare(HWND target, UINT message, WPARAM wParam, LPARAM lParam);

    HWND main_;
    std::chrono::steady_clock::duration longest_{};
    std::string slowest_;
};

// How many pixels (every second one in each direction) of a client rectangle of the window have this colour on the
// screen, give or take the tolerance in each channel (text edges are blended).
int countScreenPixels(HWND window, RECT clientRect, COLORREF colour, int tolerance = 0);

// Polls the condition every 50 ms until it holds or the timeout passes.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        Sleep(50);
    }
    return true;
}

}  // namespace vorn::test
