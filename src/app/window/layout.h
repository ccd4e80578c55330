#pragma once
// Fixed geometry and colours of the main window (window client pixels).
#include <cstdint>

#include "core/panel/window_area.h"

namespace vorn {

struct Rect {
    int left, top, right, bottom;
};

// 0x00BBGGRR, the layout of a Windows COLORREF.
using Colour = uint32_t;
constexpr Colour rgb(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<Colour>(r) | (static_cast<Colour>(g) << 8) | (static_cast<Colour>(b) << 16);
}

inline constexpr int kMainWindowWidth = 880;
inline constexpr int kMainWindowHeight = 516;

inline constexpr Rect kHeaderRect{0, 0, 880, 28};
inline constexpr Rect kPanelRect{0, 28, 880, 112};
inline constexpr Rect kOptionsRect{0, 112, 880, 392};
inline constexpr Rect kStatisticsRect{0, 392, 880, 448};
inline constexpr Rect kStatusRect{0, 448, 880, 476};
inline constexpr int kStatusTextX = 3;
inline constexpr int kStatusTextY = 455;

inline constexpr Colour kRed = rgb(255, 0, 0);
inline constexpr Colour kLightBlue = rgb(153, 204, 255);
inline constexpr Colour kBlack = rgb(0, 0, 0);
inline constexpr Colour kGreen = rgb(50, 205, 50);
inline constexpr Colour kYellow = rgb(255, 255, 0);
inline constexpr Colour kWhite = rgb(255, 255, 255);
inline constexpr Colour kGrey = rgb(160, 160, 160);
// Background of edit and static controls (BGR 0xFFCC99 = RGB 153, 204, 255).
inline constexpr Colour kControlBackground = 0xFFCC99;

constexpr Rect gf_areaRect(WindowArea area) {
    switch (area) {
        case WindowArea::Header: return kHeaderRect;
        case WindowArea::Panel: return kPanelRect;
        case WindowArea::Options: return kOptionsRect;
        case WindowArea::Statistics: return kStatisticsRect;
        case WindowArea::Status: return kStatusRect;
        case WindowArea::All: break;
    }
    return Rect{0, 0, kMainWindowWidth, kMainWindowHeight};
}

}  // namespace vorn
