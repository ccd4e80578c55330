#include "app/window/paint_win.h"

#include <map>

#include <fmt/format.h>

#include "app/window/draw_text_win.h"
#include "app/window/layout.h"
#include "app/window/window_picture.h"
#include "core/panel/status_line.h"
#include "core/product.h"
#include "core/version.h"

namespace vorn {

namespace {

struct Line {
    int x0, y0, x1, y1;
};
constexpr Line kWhiteLines[] = {{0, 28, 880, 28}, {0, 113, 880, 113}, {0, 449, 880, 449}, {0, 392, 880, 392}};
constexpr Line kRowLines[] = {{0, 140, 880, 140}, {0, 168, 642, 168}, {0, 196, 642, 196}, {0, 224, 642, 224},
                              {0, 252, 642, 252}, {0, 280, 642, 280}, {0, 308, 880, 308}, {642, 140, 642, 308}};
// The black line between the two lights.
constexpr Line kLightDivider[] = {{425, 29, 425, 112}};
constexpr POINT kHeaderVersionAt{3, 7};
constexpr POINT kHeaderTitleAt{390, 7};

HPEN pen(Colour colour) {
    static std::map<Colour, HPEN> pens;  // GUI thread only
    auto it = pens.find(colour);
    if (it == pens.end()) it = pens.emplace(colour, CreatePen(PS_SOLID, 1, colour)).first;
    return it->second;
}

void fill(HDC dc, const Rect& r, Colour colour) {
    const RECT rect{r.left, r.top, r.right, r.bottom};
    FillRect(dc, &rect, gf_brush(colour));
}

void drawLines(HDC dc, const Line* lines, size_t count, Colour colour) {
    const HGDIOBJ previous = SelectObject(dc, pen(colour));
    for (size_t i = 0; i < count; ++i) {
        MoveToEx(dc, lines[i].x0, lines[i].y0, nullptr);
        LineTo(dc, lines[i].x1, lines[i].y1);
    }
    SelectObject(dc, previous);
}

void drawTexts(const std::vector<TextItem>& texts) {
    for (const TextItem& item : texts) lf_drawText(item.x, item.y, item.text, item.colour);
}

void lf_paintPanel(HDC dc, const WindowValues& values) {
    const PanelPicture picture = gf_panelPicture(values);
    fill(dc, kSimLightRect, picture.simLight);
    fill(dc, kLinkLightRect, picture.linkLight);
    drawTexts(picture.texts);
    drawLines(dc, kLightDivider, std::size(kLightDivider), kBlack);
}

}  // namespace

HBRUSH gf_brush(Colour colour) {
    static std::map<Colour, HBRUSH> brushes;  // GUI thread only
    auto it = brushes.find(colour);
    if (it == brushes.end()) it = brushes.emplace(colour, CreateSolidBrush(colour)).first;
    return it->second;
}

void lf_paintStatusLine(HDC dc) {
    const StatusLineView view = gf_statusLineView();
    fill(dc, kStatusRect, view.error ? kRed : kGreen);
    if (!view.text.empty()) lf_drawText(kStatusTextX, kStatusTextY, view.text, kYellow);
}

void lf_paintMainWindow(HDC dc) {
    gf_setPaintDc(dc);
    fill(dc, kHeaderRect, kBlack);
    fill(dc, kPanelRect, kBlack);
    fill(dc, kOptionsRect, kLightBlue);
    fill(dc, kStatisticsRect, kBlack);
    fill(dc, kStatusRect, kGreen);
    drawLines(dc, kWhiteLines, std::size(kWhiteLines), kWhite);
    SetBkMode(dc, TRANSPARENT);
    lf_drawText(kHeaderVersionAt.x, kHeaderVersionAt.y,
                fmt::format("Version {}", gf_versionToString(programVersion)), kGreen);
    lf_drawText(kHeaderTitleAt.x, kHeaderTitleAt.y, kProgramId, kGreen);
    drawLines(dc, kRowLines, std::size(kRowLines), kBlack);
    const WindowValues values = gf_windowValues();
    lf_paintPanel(dc, values);
    drawTexts(gf_labelTexts(values));
    drawTexts(gf_statisticsTexts(values));
    lf_paintStatusLine(dc);
    gf_setPaintDc(nullptr);
}

}  // namespace vorn
