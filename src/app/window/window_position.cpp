#include "app/window/window_position.h"

#include "core/parameters_file.h"
#include "core/settings.h"

namespace vorn {

namespace {

// A coordinate on a limit of its range is replaced by the fallback, clamped, and saved.
void lf_replaceIfOnLimit(IntParameter& setting, int fallback) {
    const int current = setting.value.load();
    if (current != setting.minimum && current != setting.maximum) return;
    setting.value.store(setting.clamp(fallback));
    setting.save();
}

void lf_clampWindowPosition(int x, int y) {
    lf_replaceIfOnLimit(MAIN_WINDOW_X, x);
    lf_replaceIfOnLimit(MAIN_WINDOW_Y, y);
}

}  // namespace

void gf_loadWindowPosition() {
    if (gf_readIntParametersQuietly({&MAIN_WINDOW_X, &MAIN_WINDOW_Y}))
        lf_clampWindowPosition(MAIN_WINDOW_X.defaultValue, MAIN_WINDOW_Y.defaultValue);
}

int gf_windowX() { return MAIN_WINDOW_X.value.load(); }
int gf_windowY() { return MAIN_WINDOW_Y.value.load(); }

void gf_storeWindowPosition(int x, int y) {
    const int previousX = MAIN_WINDOW_X.value.load();
    const int previousY = MAIN_WINDOW_Y.value.load();
    MAIN_WINDOW_X.value.store(MAIN_WINDOW_X.clamp(x));
    MAIN_WINDOW_X.save();
    MAIN_WINDOW_Y.value.store(MAIN_WINDOW_Y.clamp(y));
    MAIN_WINDOW_Y.save();
    lf_clampWindowPosition(previousX, previousY);
}

}  // namespace vorn
