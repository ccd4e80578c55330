#pragma once
// What the main window shows, decided apart from the drawing: the values are
// copied out of the window state and the settings once per paint, and turned
// into the colours of the two lights and the list of coloured texts of the
// panel, the labels of the options area and the statistics strip.
#include <string>
#include <vector>

#include "app/window/layout.h"

namespace vorn {

// One text to draw at a window pixel.
struct TextItem {
    int x = 0;
    int y = 0;
    std::string text;
    Colour colour = 0;
    bool operator==(const TextItem&) const = default;
};

// The values one paint shows (copied, so that no other thread changes them meanwhile).
struct WindowValues {
    // Panel.
    std::string userTitle, simulatorText, userStandText, liveTrafficVersionText;
    int liveryCount = 0, simaddonCount = 0, thirdpartyCount = 0, liveCount = 0, qnh = 0;
    bool simLight = false, simRunning = false, userModelKnown = true, simaddonComplete = true;
    bool idle = true, linkLight = false;
    int trafficReaderLight = 3, qnhReaderLight = 3;
    // Statistics.
    std::string parkAirportCode, parkAirportText1, parkAirportText2, qualityText, reservedStandText;
    bool parkFilePresent = false, hoursFlag = false, markerFlag = false, reservedStandFound = false;
    int trafficWeek = 0, updatesCount = 0, standsCount = 0, parkedLiveCount = 0, staticCount = 0;
    int wantedStatic = 0, wantedPercent = 0, statisticsTop = 399;
    float liveHours = -1.0f, staticHours = -1.0f;
    // Labels: switches, the enabled state of three check boxes, the parking state.
    bool scanLiveries = false, scanAirports = false, alwaysOnTop = false, aerowinx = false, guidChanges = true;
    bool autoRange = true, straightPushBacksOnly = false, initialLoadOnly = false, week = false;
    bool lightAircraftEnabled = true, helicoptersEnabled = true, highPerfEnabled = true;
    bool staticParkingBusy = false, parkAirportLoaded = false;
    int addonAirportCount = 0;
    std::string addonFolderText;
    int renewalMinutes = 0;
};

// The current values of the window state, the settings and the controls.
WindowValues gf_windowValues();

struct PanelPicture {
    Colour simLight = kRed;
    Colour linkLight = kBlack;
    std::vector<TextItem> texts;
};

// The status panel: the two lights, their texts and counts, the QNH and the live count.
PanelPicture gf_panelPicture(const WindowValues& values);
// The labels of the options area.
std::vector<TextItem> gf_labelTexts(const WindowValues& values);
// The statistics strip; empty while no park airport is current.
std::vector<TextItem> gf_statisticsTexts(const WindowValues& values);

// Fixed places of the panel.
inline constexpr Rect kSimLightRect{397, 30, 425, 112};
inline constexpr Rect kLinkLightRect{425, 30, 453, 112};

}  // namespace vorn
