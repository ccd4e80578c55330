#include "core/panel/status_line.h"

#include <algorithm>
#include <mutex>

#include <fmt/format.h>

#include "core/log.h"
#include "core/panel/panel_state.h"
#include "core/panel/window_area.h"

namespace vorn {

void gf_setStatusLine(std::string_view text, bool log) {
    {
        std::lock_guard lock(mainWindow.statusMutex);
        if (!mainWindow.errorText.empty()) return;
        mainWindow.statusText.assign(text);
        mainWindow.displayStart =
            text.empty() ? 0 : std::max<int32_t>(1, static_cast<int32_t>(mainWindow.secondCounter));
        if (log && !text.empty()) gf_logUnlessStopping(text);
    }
    gf_invalidateArea(WindowArea::Status);
}

void gf_clearStatusLine() { gf_setStatusLine({}, true); }

void gf_setErrorStatus(std::string_view text) {
    {
        std::lock_guard lock(mainWindow.statusMutex);
        mainWindow.statusText.clear();
        mainWindow.displayStart = 0;
        mainWindow.errorText.assign(text);
        gf_logUnlessStopping(fmt::format("Error {}", text));
    }
    gf_invalidateArea(WindowArea::Status);
}

void gf_clearErrorStatus() {
    std::lock_guard lock(mainWindow.statusMutex);
    mainWindow.errorText.clear();
}

void gf_statusLineTick() {
    bool expired = false;
    {
        std::lock_guard lock(mainWindow.statusMutex);
        ++mainWindow.secondCounter;
        expired = mainWindow.displayStart >= 1 &&
                  static_cast<int64_t>(mainWindow.secondCounter) - mainWindow.displayStart >= kStatusMessageSeconds;
    }
    if (expired) gf_clearStatusLine();
}

void gf_resetStatusLine() {
    {
        std::lock_guard lock(mainWindow.statusMutex);
        mainWindow.statusText.clear();
        mainWindow.errorText.clear();
        mainWindow.secondCounter = 0;
        mainWindow.displayStart = 0;
    }
    gf_invalidateArea(WindowArea::Status);
}

StatusLineView gf_statusLineView() {
    std::lock_guard lock(mainWindow.statusMutex);
    if (!mainWindow.errorText.empty()) return {mainWindow.errorText, true};
    return {mainWindow.statusText, false};
}

}  // namespace vorn
