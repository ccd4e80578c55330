#include "app/window/draw_text_win.h"

#include <stdexcept>

#include <fmt/format.h>

#include "core/log.h"
#include "core/utf.h"

namespace vorn {

namespace {
HDC paintDc = nullptr;  // only touched by the GUI thread
}  // namespace

void gf_setPaintDc(HDC dc) noexcept { paintDc = dc; }
HDC gf_paintDc() noexcept { return paintDc; }

void lf_drawText(int x, int y, std::string_view text, Colour colour) {
    if (!paintDc) return;
    try {
        const std::wstring wide = gf_utf8ToUtf16(text);
        SetTextColor(paintDc, colour);
        TextOutW(paintDc, x, y, wide.c_str(), static_cast<int>(wide.size()));
    } catch (const win32::Utf8ConversionException& e) {
        gf_logLine(fmt::format("{} conversion exception {}, error code: {}", text, e.what(), e.errorCode()));
    } catch (const std::overflow_error& e) {
        gf_logLine(fmt::format("{} {}", text, e.what()));
    }
}

void lf_drawLabel(int x, int y, std::string_view text, bool enabled) {
    lf_drawText(x, y, text, enabled ? kBlack : kGrey);
}

}  // namespace vorn
