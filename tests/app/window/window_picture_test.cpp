#include "app/window/window_picture.h"

#include <gtest/gtest.h>

#include "core/panel/panel_requests.h"
#include "core/panel/panel_state.h"
#include "core/settings.h"

namespace vorn {
namespace {

// The text drawn at a pixel; none when nothing is drawn there.
std::optional<TextItem> at(const std::vector<TextItem>& texts, int x, int y) {
    for (const TextItem& item : texts)
        if (item.x == x && item.y == y) return item;
    return std::nullopt;
}

TextItem item(int x, int y, std::string text, Colour colour) { return {x, y, std::move(text), colour}; }

TEST(PanelPictureTest, SimLightFollowsConnectionRunningAndUserAircraft) {
    WindowValues v;
    PanelPicture p = gf_panelPicture(v);
    EXPECT_EQ(p.simLight, kRed);
    EXPECT_FALSE(at(p.texts, 5, 35));  // nothing of the simulator before it connects
    EXPECT_FALSE(at(p.texts, 5, 63));
    EXPECT_EQ(at(p.texts, 398, 63), item(398, 63, "Sim", kGreen));

    v.simLight = true;  // connected, paused
    v.simulatorText = "Prepar3D v5.4";
    v.userTitle = "Beech Baron";
    p = gf_panelPicture(v);
    EXPECT_EQ(p.simLight, kYellow);
    EXPECT_EQ(at(p.texts, 5, 35), item(5, 35, "Prepar3D v5.4", kYellow));

    v.simRunning = true;
    v.userStandText = "GATE B12";
    p = gf_panelPicture(v);
    EXPECT_EQ(p.simLight, kGreen);
    EXPECT_EQ(at(p.texts, 5, 35), item(5, 35, "Prepar3D v5.4, user stand GATE B12", kGreen));
    EXPECT_EQ(at(p.texts, 5, 63), item(5, 63, "Beech Baron", kGreen));

    v.userModelKnown = false;
    EXPECT_EQ(at(gf_panelPicture(v).texts, 5, 63)->colour, kYellow);
    v.userTitle.clear();  // running but no user aircraft yet
    EXPECT_EQ(gf_panelPicture(v).simLight, kYellow);
}

TEST(PanelPictureTest, CountsShowDotsInTheirWarningColourWhenZero) {
    WindowValues v;
    PanelPicture p = gf_panelPicture(v);
    EXPECT_EQ(at(p.texts, 5, 91), item(5, 91, "# liveries: ...", kRed));
    EXPECT_EQ(at(p.texts, 141, 91), item(141, 91, "# simaddon: ...", kYellow));
    EXPECT_EQ(at(p.texts, 278, 91), item(278, 91, "# thirdp: ...", kYellow));

    v.liveryCount = 1234;
    v.simaddonCount = 12;
    v.thirdpartyCount = 3;
    p = gf_panelPicture(v);
    EXPECT_EQ(at(p.texts, 5, 91), item(5, 91, "# liveries: 1234", kGreen));
    EXPECT_EQ(at(p.texts, 141, 91), item(141, 91, "# simaddon: 12", kGreen));
    EXPECT_EQ(at(p.texts, 278, 91), item(278, 91, "# thirdp: 3", kGreen));
    v.simaddonComplete = false;
    EXPECT_EQ(at(gf_panelPicture(v).texts, 141, 91)->colour, kYellow);
}

struct LinkCase {
    bool idle, link;
    int traffic, qnhReader;
    Colour light;
    std::optional<TextItem> weather, trafficLabel, live, qnh;
};

TEST(PanelPictureTest, LinkLightReadersQnhAndLiveCount) {
    const std::vector<LinkCase> cases{
        {true, false, 3, 3, kBlack, {}, {}, {}, {}},
        {false, false, 3, 3, kRed, {}, {}, {}, {}},
        {false, true, 3, 3, kYellow, {}, {}, {}, {}},
        {false, true, 2, 2, kYellow, item(458, 63, "Weather", kYellow), item(458, 91, "Traffic", kYellow),
         item(642, 91, "live:   7", kGreen), item(642, 63, "qnh: 1013", kGreen)},
        {false, true, 1, 1, kGreen, item(458, 63, "Weather", kGreen), item(458, 91, "Traffic", kGreen),
         item(642, 91, "live:   7", kGreen), item(642, 63, "qnh: 1013", kGreen)},
    };
    for (const LinkCase& c : cases) {
        WindowValues v;
        v.idle = c.idle;
        v.linkLight = c.link;
        v.trafficReaderLight = c.traffic;
        v.qnhReaderLight = c.qnhReader;
        v.liveCount = 7;
        v.qnh = 1013;
        v.liveTrafficVersionText = "RealTraffic 10.0.2";
        const PanelPicture p = gf_panelPicture(v);
        SCOPED_TRACE(testing::Message() << c.idle << c.link << c.traffic << c.qnhReader);
        EXPECT_EQ(p.linkLight, c.light);
        EXPECT_EQ(at(p.texts, 430, 63), item(430, 63, "RT", kGreen));
        EXPECT_EQ(at(p.texts, 458, 63), c.weather);
        EXPECT_EQ(at(p.texts, 458, 91), c.trafficLabel);
        EXPECT_EQ(at(p.texts, 642, 91), c.live);
        EXPECT_EQ(at(p.texts, 642, 63), c.qnh);
        EXPECT_EQ(at(p.texts, 458, 35).has_value(), c.link);
    }
}

TEST(PanelPictureTest, QnhOfZeroDrawsNothing) {
    WindowValues v;
    v.idle = false;
    v.linkLight = true;
    v.qnhReaderLight = 2;
    v.qnh = 0;
    EXPECT_EQ(at(gf_panelPicture(v).texts, 642, 63)->text, "");
}

TEST(LabelTextsTest, LabelsSitOnTheirRowsInTheirColours) {
    WindowValues v;  // the start-up defaults of the switches
    v.scanLiveries = true;
    auto t = gf_labelTexts(v);
    EXPECT_EQ(at(t, 5, 119), item(5, 119, "Install path:", kBlack));
    EXPECT_EQ(at(t, 25, 147), item(25, 147, "Scan for liveries", kYellow));
    EXPECT_EQ(at(t, 25, 175), item(25, 175, "Scan for addon airports", kBlack));
    EXPECT_EQ(at(t, 768, 203), item(768, 203, "GUID changes", kBlack));
    EXPECT_EQ(at(t, 430, 231), item(430, 231, "Ah:", kBlack));
    EXPECT_EQ(at(t, 5, 315), item(5, 315, "Airport parking", kBlack));
    EXPECT_EQ(at(t, 672, 315), item(672, 315, "Straight push backs only", kGrey));
    EXPECT_EQ(at(t, 264, 371), item(264, 371, "Target: ", kBlack));
    EXPECT_EQ(at(t, 506, 371), item(506, 371, "Max fit:", kBlack));
    EXPECT_FALSE(at(t, 323, 175));  // no add-on airports found
    EXPECT_FALSE(at(t, 5, 343));    // no renewal to announce

    v.autoRange = false;
    v.guidChanges = false;
    v.lightAircraftEnabled = false;
    v.staticParkingBusy = true;
    v.straightPushBacksOnly = true;
    v.initialLoadOnly = true;
    v.alwaysOnTop = true;
    v.aerowinx = true;
    v.addonAirportCount = 1;
    v.addonFolderText = "Addon Scenery";
    t = gf_labelTexts(v);
    EXPECT_EQ(at(t, 430, 231)->colour, kGrey);
    EXPECT_EQ(at(t, 536, 231), item(536, 231, "ft", kGrey));
    EXPECT_EQ(at(t, 768, 203)->colour, kYellow);
    EXPECT_EQ(at(t, 343, 203), item(343, 203, "Light aircraft", kGrey));
    EXPECT_EQ(at(t, 450, 203)->colour, kBlack);
    EXPECT_EQ(at(t, 5, 315), item(5, 315, "Airport parking active", kYellow));
    EXPECT_EQ(at(t, 672, 315)->colour, kBlack);
    EXPECT_EQ(at(t, 450, 371), item(450, 371, "ILO", kYellow));
    EXPECT_EQ(at(t, 768, 147)->colour, kYellow);
    EXPECT_EQ(at(t, 672, 203)->colour, kYellow);
    EXPECT_EQ(at(t, 323, 175), item(323, 175, "1 airport in Addon Scenery folder", kYellow));
}

TEST(LabelTextsTest, NextRenewalOnlyWhileItCanCome) {
    WindowValues v;
    v.parkAirportLoaded = true;
    v.renewalMinutes = 12;
    EXPECT_EQ(at(gf_labelTexts(v), 5, 343), item(5, 343, "(next in 12 min)", kBlack));
    for (auto change : {+[](WindowValues& w) { w.renewalMinutes = 0; }, +[](WindowValues& w) { w.renewalMinutes = 20; },
                        +[](WindowValues& w) { w.staticParkingBusy = true; },
                        +[](WindowValues& w) { w.initialLoadOnly = true; },
                        +[](WindowValues& w) { w.parkAirportLoaded = false; }}) {
        WindowValues w = v;
        change(w);
        EXPECT_FALSE(at(gf_labelTexts(w), 5, 343));
    }
}

TEST(StatisticsTextsTest, NothingWithoutAParkAirport) { EXPECT_TRUE(gf_statisticsTexts(WindowValues{}).empty()); }

TEST(StatisticsTextsTest, TwoRowsOfTheParkAirport) {
    WindowValues v;
    v.parkAirportCode = "EHAM";
    v.parkFilePresent = true;
    v.parkAirportText1 = "Schiphol";
    v.parkAirportText2 = "stock";
    v.hoursFlag = true;
    v.trafficWeek = 23;
    v.markerFlag = true;
    v.qualityText = "0.87";
    v.reservedStandText = "G7";
    v.updatesCount = 12;
    v.standsCount = 212;
    v.parkedLiveCount = 9;
    v.liveHours = 3.0f;
    v.staticHours = 2.5f;
    v.wantedStatic = 80;
    v.wantedPercent = 38;
    v.staticCount = 77;
    const auto t = gf_statisticsTexts(v);
    const std::vector<TextItem> expected{
        item(5, 399, "EHAM", kGreen),
        item(85, 399, " Schiphol, stock (h), wk=23", kGreen),
        item(370, 399, "*S*", kGreen),
        item(430, 399, "qf: 0.87", kGreen),
        item(571, 399, "reserved stand: G7", kRed),
        item(748, 399, "# updates:   12", kGreen),
        item(5, 427, "# stands: 212", kGreen),
        item(111, 427, "parked live:   9", kGreen),
        item(249, 427, "average fit: 3", kGreen),
        item(430, 427, "parked static:  77", kGreen),
        item(571, 427, "average fit: 2.5", kGreen),
        item(708, 427, "max park:  80 (=38 %)", kGreen),
    };
    EXPECT_EQ(t, expected);

    v.parkFilePresent = false;
    v.week = true;
    v.wantedStatic = 0;
    v.reservedStandText.clear();
    v.liveHours = -1.0f;
    const auto u = gf_statisticsTexts(v);
    EXPECT_EQ(at(u, 5, 399)->colour, kYellow);
    EXPECT_FALSE(at(u, 85, 399));
    EXPECT_FALSE(at(u, 571, 399));
    EXPECT_FALSE(at(u, 249, 427));
    EXPECT_FALSE(at(u, 430, 427));
    EXPECT_FALSE(at(u, 571, 427));
    EXPECT_EQ(at(u, 708, 427)->text, "no max park live");
}

TEST(WindowValuesTest, CopiesTheWindowStateAndTheSettings) {
    mainWindow.resetPanel();
    mainWindow.qnh = 1009;
    mainWindow.userTitle.set("Boeing 737-800");
    mainWindow.parkAirportCode.set("EDDF");
    AUTO_RANGE.value = false;
    parkAirportLoaded = true;
    const WindowValues v = gf_windowValues();
    EXPECT_EQ(v.qnh, 1009);
    EXPECT_EQ(v.userTitle, "Boeing 737-800");
    EXPECT_EQ(v.parkAirportCode, "EDDF");
    EXPECT_FALSE(v.autoRange);
    EXPECT_TRUE(v.parkAirportLoaded);
    mainWindow.resetPanel();
    EXPECT_EQ(gf_windowValues().qnh, 0);
    EXPECT_EQ(gf_windowValues().userTitle, "");
    AUTO_RANGE.value = true;
    parkAirportLoaded = false;
}

}  // namespace
}  // namespace vorn
