#include "app/window/window_picture.h"

#include <fmt/format.h>

#include "app/window/control_surface.h"
#include "core/number_text.h"
#include "core/panel/panel_requests.h"
#include "core/panel/panel_state.h"
#include "core/settings.h"

namespace vorn {

namespace {

// Panel text places.
constexpr int kPanelLine1 = 35;
constexpr int kPanelLine2 = 63;
constexpr int kPanelLine3 = 91;
constexpr int kSimTextX = 398;
constexpr int kLinkTextX = 430;
constexpr int kLinkValuesX = 458;
constexpr int kRightValuesX = 642;

// Statistics columns; the second row is 28 pixels below the first.
constexpr int kStatisticsRowGap = 28;

constexpr int kRenewalMinutesShownMax = 19;

Colour lf_yellowWhen(bool on) { return on ? kYellow : kBlack; }
Colour lf_blackOrGrey(bool black) { return black ? kBlack : kGrey; }

}  // namespace

WindowValues gf_windowValues() {
    const MainWindow& w = mainWindow;
    WindowValues v;
    v.userTitle = w.userTitle.get();
    v.simulatorText = w.simulatorText.get();
    v.userStandText = w.userStandText.get();
    v.liveTrafficVersionText = w.liveTrafficVersionText.get();
    v.liveryCount = w.liveryCount;
    v.simaddonCount = w.simaddonCount;
    v.thirdpartyCount = w.thirdpartyCount;
    v.liveCount = w.liveCount;
    v.qnh = w.qnh;
    v.simLight = w.simLight;
    v.simRunning = w.simRunning;
    v.userModelKnown = w.userModelKnown;
    v.simaddonComplete = w.simaddonComplete;
    v.idle = w.idle;
    v.linkLight = w.linkLight;
    v.trafficReaderLight = w.trafficReaderLight;
    v.qnhReaderLight = w.qnhReaderLight;

    v.parkAirportCode = w.parkAirportCode.get();
    v.parkAirportText1 = w.parkAirportText1.get();
    v.parkAirportText2 = w.parkAirportText2.get();
    v.qualityText = w.qualityText.get();
    v.reservedStandText = w.reservedStandText.get();
    v.parkFilePresent = w.parkFilePresent;
    v.hoursFlag = w.hoursFlag;
    v.markerFlag = w.markerFlag;
    v.reservedStandFound = w.reservedStandFound;
    v.trafficWeek = w.trafficWeek;
    v.updatesCount = w.updatesCount;
    v.standsCount = w.standsCount;
    v.parkedLiveCount = w.parkedLiveCount;
    v.staticCount = w.staticCount;
    v.wantedStatic = w.wantedStatic;
    v.wantedPercent = w.wantedPercent;
    v.statisticsTop = w.statisticsTop;
    v.liveHours = w.liveHours;
    v.staticHours = w.staticHours;

    v.scanLiveries = SCAN_LIVERIES.value;
    v.scanAirports = SCAN_AIRPORTS.value;
    v.alwaysOnTop = ALWAYS_ON_TOP.value;
    v.aerowinx = AEROWINX.value;
    v.guidChanges = GUID_CHANGES.value;
    v.autoRange = AUTO_RANGE.value;
    v.straightPushBacksOnly = STRAIGHT_PBS_ONLY.value;
    v.initialLoadOnly = INITIAL_LOAD_ONLY.value;
    v.week = WEEK.value;
    v.lightAircraftEnabled = gf_isControlEnabled(LIGHT_AIRCRAFT.controlId);
    v.helicoptersEnabled = gf_isControlEnabled(HELICOPTERS.controlId);
    v.highPerfEnabled = gf_isControlEnabled(HIGH_PERF_AIRCRAFT.controlId);
    v.staticParkingBusy = w.staticParkingBusy;
    v.parkAirportLoaded = parkAirportLoaded;
    v.addonAirportCount = w.addonAirportCount;
    v.addonFolderText = w.addonFolderText.get();
    v.renewalMinutes = w.renewalMinutes;
    return v;
}

PanelPicture gf_panelPicture(const WindowValues& v) {
    PanelPicture p;
    auto text = [&p](int x, int y, std::string s, Colour c) { p.texts.push_back({x, y, std::move(s), c}); };

    // The simulator side.
    p.simLight = v.simLight && v.simRunning && !v.userTitle.empty() ? kGreen : v.simLight ? kYellow : kRed;
    text(kSimTextX, kPanelLine2, "Sim", kGreen);
    if (v.simLight) {
        std::string simulator = v.simulatorText;
        if (!v.userStandText.empty()) simulator += ", user stand " + v.userStandText;
        text(5, kPanelLine1, simulator, p.simLight);
        text(5, kPanelLine2, v.userTitle, v.userModelKnown ? p.simLight : kYellow);
    }
    if (v.liveryCount == 0)
        text(5, kPanelLine3, "# liveries: ...", kRed);
    else
        text(5, kPanelLine3, fmt::format("# liveries: {}", v.liveryCount), kGreen);
    if (v.simaddonCount == 0)
        text(141, kPanelLine3, "# simaddon: ...", kYellow);
    else
        text(141, kPanelLine3, fmt::format("# {}: {}", "simaddon", v.simaddonCount),
             v.simaddonComplete ? kGreen : kYellow);
    if (v.thirdpartyCount == 0)
        text(278, kPanelLine3, "# thirdp: ...", kYellow);
    else
        text(278, kPanelLine3, fmt::format("# thirdp: {}", v.thirdpartyCount), kGreen);

    // The live-traffic side.
    p.linkLight = v.idle                                               ? kBlack
                  : v.linkLight && v.trafficReaderLight == kReaderDataArriving ? kGreen
                  : v.linkLight                                        ? kYellow
                                                                       : kRed;
    text(kLinkTextX, kPanelLine2, "RT", kGreen);
    if (v.linkLight) {
        text(kLinkValuesX, kPanelLine1, v.liveTrafficVersionText, kGreen);
        if (v.qnhReaderLight != kReaderNotStarted)
            text(kLinkValuesX, kPanelLine2, "Weather", v.qnhReaderLight == kReaderDataArriving ? kGreen : kYellow);
        if (v.trafficReaderLight != kReaderNotStarted)
            text(kLinkValuesX, kPanelLine3, "Traffic",
                 v.trafficReaderLight == kReaderDataArriving ? kGreen : kYellow);
    }

    // QNH and the moving live aircraft.
    const auto readerStarted = [](int light) { return light == kReaderDataArriving || light == kReaderNoData; };
    if (v.linkLight && readerStarted(v.qnhReaderLight))
        text(kRightValuesX, kPanelLine2, v.qnh < 1 ? std::string() : fmt::format("qnh: {:4}", v.qnh), kGreen);
    if (v.linkLight && readerStarted(v.trafficReaderLight))
        text(kRightValuesX, kPanelLine3, fmt::format("live: {:3}", v.liveCount), kGreen);
    return p;
}

std::vector<TextItem> gf_labelTexts(const WindowValues& v) {
    std::vector<TextItem> t;
    auto label = [&t](int x, const OptionControl& rowOf, std::string s, Colour c) {
        t.push_back({x, rowOf.row, std::move(s), c});
    };
    label(5, ALL_INSTALL_PATH, "Install path:", kBlack);

    label(25, SCAN_LIVERIES, "Scan for liveries", lf_yellowWhen(v.scanLiveries));
    label(237, LIG_AUTOMATIC, "Automatic", kBlack);
    label(470, LIG_PRIORITIZE, "Prioritize", kBlack);
    label(556, SUPPRESS_STUB, "Stub", kBlack);
    label(672, LOG, "Log", kBlack);
    label(768, ALWAYS_ON_TOP, "Stay on top", lf_yellowWhen(v.alwaysOnTop));

    label(25, SCAN_AIRPORTS, "Scan for addon airports", lf_yellowWhen(v.scanAirports));
    label(237, AFG_AUTOMATIC, "Automatic", kBlack);
    if (v.addonAirportCount > 0)
        label(323, SCAN_AIRPORTS,
              fmt::format("{} airport{} in {} folder", v.addonAirportCount,
                          gf_pluralSuffixInt(v.addonAirportCount), v.addonFolderText),
              kYellow);
    label(672, NAV_LIGHTS_WHILE_PARKED, "Nav lights", kBlack);
    label(768, LEARN_SOFT, "Learn Soft", kBlack);

    label(5, MATCHING_DEPTH, "Max aircraft matching depth", kBlack);
    label(258, LIGHT_AIRCRAFT, "Optional:", kBlack);
    label(343, LIGHT_AIRCRAFT, "Light aircraft", lf_blackOrGrey(v.lightAircraftEnabled));
    label(450, HELICOPTERS, "Helicopters", lf_blackOrGrey(v.helicoptersEnabled));
    label(556, HIGH_PERF_AIRCRAFT, "FighterJets", lf_blackOrGrey(v.highPerfEnabled));
    label(672, AEROWINX, "Aerowinx", lf_yellowWhen(v.aerowinx));
    label(768, GUID_CHANGES, "GUID changes", lf_yellowWhen(!v.guidChanges));

    label(5, RANGE, "Traffic injection", kBlack);
    label(163, RANGE, "Radius:", kBlack);
    label(270, RANGE, "nm, or", kBlack);
    label(343, AUTO_RANGE, "Auto range", kBlack);
    label(430, AR_ABOVE_HEIGHT, "Ah:", lf_blackOrGrey(v.autoRange));
    label(536, AR_ABOVE_HEIGHT, "ft", lf_blackOrGrey(v.autoRange));

    label(5, BLOCK_CALLSIGN, "Callsigns", kBlack);
    label(172, BLOCK_CALLSIGN, "Block:", kBlack);

    label(5, COLLISION_USER_GND, "Collision avoidance", kBlack);
    label(237, COLLISION_USER_GND, "User ground", kBlack);
    label(343, COLLISION_USER_AIR, "User air", kBlack);
    label(450, COLLISION_LIVE_PARKED_GND, "Live X parked", kBlack);

    if (v.staticParkingBusy)
        label(5, MAX_PARK_SEL, "Airport parking active", kYellow);
    else
        label(5, MAX_PARK_SEL, "Airport parking", kBlack);
    label(247, MAX_PARK_SEL, "Max park:", kBlack);
    label(450, MAX_LIVE_SEL, "Max live:", kBlack);
    label(672, STRAIGHT_PBS_ONLY, "Straight push backs only", lf_blackOrGrey(v.straightPushBacksOnly));

    label(137, DESTINATION, "Destination:", kBlack);
    label(303, AIRP_RANGE, "Range:", kBlack);
    label(403, AIRP_RANGE, "nm", kBlack);
    label(440, AIRP_HEIGHT, "Height above gnd:", kBlack);
    label(646, AIRP_HEIGHT, "ft", kBlack);
    if (v.parkAirportLoaded && !v.staticParkingBusy && !v.initialLoadOnly && v.renewalMinutes >= 1 &&
        v.renewalMinutes <= kRenewalMinutesShownMax)
        label(5, AIRP_RANGE, fmt::format("(next in {} min)", v.renewalMinutes), kBlack);

    label(25, PARK_FAKE, "Fake", kBlack);
    label(91, WEEK, "Week", kBlack);
    label(171, PARK_SOFT, "Soft", kBlack);
    label(264, parking_percentage, "Target: ", kBlack);
    label(363, parking_percentage, "%", kBlack);
    label(450, INITIAL_LOAD_ONLY, "ILO", lf_yellowWhen(v.initialLoadOnly));
    label(506, MAX_FIT_FL, "Max fit:", kBlack);
    return t;
}

std::vector<TextItem> gf_statisticsTexts(const WindowValues& v) {
    std::vector<TextItem> t;
    if (v.parkAirportCode.empty()) return t;
    const int row1 = v.statisticsTop;
    const int row2 = row1 + kStatisticsRowGap;
    auto text = [&t](int x, int y, std::string s, Colour c) { t.push_back({x, y, std::move(s), c}); };

    text(5, row1, v.parkAirportCode, v.parkFilePresent ? kGreen : kYellow);
    if (v.parkFilePresent)
        text(85, row1,
             fmt::format(" {}, {}{}, wk={}", v.parkAirportText1, v.parkAirportText2, v.hoursFlag ? " (h)" : "",
                         v.trafficWeek),
             kGreen);
    text(370, row1, v.markerFlag ? "*S*" : "", kGreen);
    text(430, row1, fmt::format("qf: {}", v.qualityText), kGreen);
    if (!v.reservedStandText.empty())
        text(571, row1, fmt::format("reserved stand: {}", v.reservedStandText),
             v.reservedStandFound ? kGreen : kRed);
    text(748, row1, fmt::format("# updates: {:4}", v.updatesCount), kGreen);

    text(5, row2, fmt::format("# stands: {:3}", v.standsCount), kGreen);
    text(111, row2, fmt::format("parked live: {:3}", v.parkedLiveCount), kGreen);
    if (v.liveHours > 0) text(249, row2, fmt::format("average fit: {}", gf_numberText(v.liveHours)), kGreen);
    if (v.wantedStatic > 0) text(430, row2, fmt::format("parked static: {:3}", v.staticCount), kGreen);
    if (!v.week && v.staticHours > 0)
        text(571, row2, fmt::format("average fit: {}", gf_numberText(v.staticHours)), kGreen);
    if (v.wantedStatic > 0)
        text(708, row2, fmt::format("max park: {:3} (={} %)", v.wantedStatic, v.wantedPercent), kGreen);
    else
        text(708, row2, "no max park live", kGreen);
    return t;
}

}  // namespace vorn
