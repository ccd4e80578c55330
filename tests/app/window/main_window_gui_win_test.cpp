// The main window of the running program, driven as a user drives it: the
// controls and where they sit, the check boxes and combo boxes with their
// saves, messages and restarts, the edit boxes, and the close button.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include <pugixml.hpp>

#include "core/paths.h"
#include "support/files.h"
#include "support/program_win.h"
#include "support/window_driver_win.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::RunningProgram;
using test::waitUntil;
using test::WindowDriver;

constexpr auto kStartTimeout = 20s;
// The start-up's last message with these settings: the run now waits for the
// simulator. Until then its own steps (the controls' states, the destination,
// the range, the status messages) may overwrite what a test has just set.
const std::string kStartUpEndLine = "Waiting for Prepar3Dv5 ...";
constexpr auto kExitTimeout = 15s;
constexpr auto kShowTimeout = 3s;
// No message may keep the GUI thread longer than this.
constexpr auto kResponsive = 100ms;

constexpr COLORREF kYellowText = RGB(255, 255, 0);
// The start of the status strip, where every message begins (nothing else there is yellow).
constexpr RECT kStatusStrip{0, 444, 40, 480};
constexpr int kTextTolerance = 60;
// The text part of the status line.
constexpr RECT kStatusLine{0, 444, 600, 480};

fs::path parametersFile() { return test::programDataFolder() / L"parameters.xml"; }

// The bytes of a file, read with every sharing allowed: the program may replace
// the file meanwhile, and a reader must never make that fail.
std::string readShared(const fs::path& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

// The value of a key in the program's parameters.xml; "(missing)" when it has none.
std::string savedValue(const std::string& key) {
    const std::string bytes = readShared(parametersFile());
    pugi::xml_document document;
    if (bytes.empty() || !document.load_buffer(bytes.data(), bytes.size())) return "(no file)";
    for (const pugi::xml_node entry : document.child("parameters").children("parameter"))
        if (key == entry.attribute("name").as_string()) return entry.attribute("value").as_string();
    return "(missing)";
}

// One started program with its window, from a fresh program folder whose
// settings name only the install path (and the liveries scan off), once its
// start-up is done.
class MainWindowGuiTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = test::programDir();
        test::writeProgramSettings({{"SIM_INSTALL_PATH", gf_pathToUtf8(dir_)}});
        program_ = std::make_unique<RunningProgram>(test::hookedProgramExe(), dir_);
        window_ = program_->waitWindow(L"Corvane_P3D", kStartTimeout);
        ASSERT_NE(window_, nullptr);
        driver_ = std::make_unique<WindowDriver>(window_);
        ASSERT_TRUE(waitUntil([this] { return driver_->control(32858) != nullptr; }, kShowTimeout));
        ASSERT_TRUE(test::waitForLogLine(dir_, kStartUpEndLine, 1, kStartTimeout)) << test::readFile(dir_ / "Log.txt");
    }
    void TearDown() override {
        if (driver_) {
            EXPECT_LT(driver_->longest(), kResponsive) << driver_->slowest();
        }
        if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
        if (program_) {
            EXPECT_TRUE(program_->waitExit(kExitTimeout).has_value());
        }
    }

    std::string saved(const std::string& key) const { return savedValue(key); }
    // The airport scan of the start-up switches SCAN_AIRPORTS off when it ends.
    bool waitScanAirportsOff() const {
        return waitUntil([&] { return !driver_->checked(32801) && saved("SCAN_AIRPORTS") == "false"; },
                         kShowTimeout);
    }
    // The controls hand their saves to a thread of their own: the file follows shortly.
    bool waitSaved(const std::string& key, const std::string& value) const {
        return waitUntil([&] { return saved(key) == value; }, kShowTimeout);
    }
    // The program may be writing its log meanwhile: a read that fails finds nothing, and a wait reads again.
    bool logHas(std::string_view text) const { return readShared(dir_ / "Log.txt").find(text) != std::string::npos; }
    bool waitLog(std::string_view text) const {
        return waitUntil([&] { return logHas(text); }, kShowTimeout);
    }
    int statusTextPixels() const {
        return test::countScreenPixels(window_, kStatusStrip, kYellowText, kTextTolerance);
    }
    bool waitStatusShown(bool shown) const {
        return waitUntil([&] { return (statusTextPixels() > 0) == shown; }, kShowTimeout);
    }

    fs::path dir_;
    std::unique_ptr<RunningProgram> program_;
    HWND window_ = nullptr;
    std::unique_ptr<WindowDriver> driver_;
};

struct ControlRow {
    uint16_t id;
    const wchar_t* className;
    int x, y, width, height;
    bool enabled;
};

// Every control as a user sees it once the run's start-up is done and it waits
// for the simulator, with AUTO_RANGE on and no callsign blocked (combo heights are with
// the list dropped).
const std::vector<ControlRow> kControls{
    {32788, L"Edit", 111, 119, 1200, 16, true},    {32797, L"Button", 5, 149, 12, 12, true},
    {32798, L"Button", 217, 149, 12, 12, true},     {32799, L"Button", 450, 149, 12, 12, true},
    {32800, L"Button", 536, 149, 12, 12, true},     {32779, L"Button", 652, 149, 12, 12, true},
    {32771, L"Button", 748, 149, 12, 12, true},     {32801, L"Button", 5, 177, 12, 12, true},
    {32802, L"Button", 217, 177, 12, 12, true},     {32778, L"Button", 652, 177, 12, 12, true},
    {32777, L"Button", 748, 177, 12, 12, false},     {32808, L"ComboBox", 217, 198, 40, 120, true},
    {32809, L"Button", 323, 205, 12, 12, true},     {32810, L"Button", 430, 205, 12, 12, true},
    {32811, L"Button", 536, 205, 12, 12, true},     {32775, L"Button", 652, 205, 12, 12, true},
    {32773, L"Button", 748, 205, 12, 12, true},     {32818, L"ComboBox", 217, 226, 50, 200, false},
    {32819, L"Button", 323, 233, 12, 12, true},     {32820, L"ComboBox", 455, 226, 70, 230, true},
    {32834, L"Button", 217, 289, 12, 12, true},     {32833, L"Button", 323, 289, 12, 12, true},
    {32835, L"Button", 430, 289, 12, 12, true},     {32828, L"Edit", 217, 259, 100, 16, true},
    {32829, L"Button", 323, 257, 70, 20, false},    {32846, L"ComboBox", 323, 310, 55, 144, true},
    {32847, L"ComboBox", 536, 310, 55, 144, true},  {32839, L"Edit", 217, 343, 50, 16, false},
    {32840, L"ComboBox", 353, 338, 45, 144, true},  {32841, L"ComboBox", 566, 338, 70, 230, true},
    {32856, L"Button", 652, 317, 12, 12, true},     {32852, L"Button", 5, 373, 12, 12, true},
    {32854, L"Button", 71, 373, 12, 12, true},      {32851, L"Button", 151, 373, 12, 12, true},
    {32848, L"Edit", 323, 371, 34, 16, false},      {32850, L"Button", 430, 373, 12, 12, true},
    {32855, L"Edit", 566, 371, 34, 16, false},      {32838, L"Button", 758, 341, 90, 20, true},
    {32858, L"Button", 758, 369, 90, 20, false},
};

RECT clientRectOf(HWND parent, HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

TEST_F(MainWindowGuiTest, ControlsSitWhereTheLayoutPutsThem) {
    int children = 0;
    for (HWND child = GetWindow(window_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) ++children;
    EXPECT_EQ(children, static_cast<int>(kControls.size()));
    for (const ControlRow& row : kControls) {
        SCOPED_TRACE(row.id);
        const HWND control = driver_->control(row.id);
        ASSERT_NE(control, nullptr);
        wchar_t className[64] = {};
        GetClassNameW(control, className, 64);
        EXPECT_EQ(_wcsicmp(className, row.className), 0) << std::wstring(className).size();
        const RECT rect = clientRectOf(window_, control);
        EXPECT_EQ(rect.left, row.x);
        EXPECT_EQ(rect.top, row.y);
        EXPECT_EQ(rect.right - rect.left, row.width);
        if (_wcsicmp(row.className, L"ComboBox") == 0) {
            // The dropped list hangs below the closed field; together they are the created height.
            RECT dropped{};
            SendMessageW(control, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
            EXPECT_EQ((dropped.bottom - dropped.top) + (rect.bottom - rect.top), row.height);
            EXPECT_EQ(GetWindowLongW(control, GWL_STYLE) & 0x3, CBS_DROPDOWNLIST);
        } else {
            EXPECT_EQ(rect.bottom - rect.top, row.height);
        }
        EXPECT_EQ(driver_->enabled(row.id), row.enabled);
    }
    // Marks from the defaults; captions of the buttons; combo boxes show their values.
    EXPECT_FALSE(driver_->checked(32797));  // SCAN_LIVERIES, switched off by the test settings
    EXPECT_TRUE(waitScanAirportsOff());
    EXPECT_FALSE(driver_->checked(32771));  // ALWAYS_ON_TOP
    EXPECT_FALSE(driver_->checked(32835));  // COLLISION_LIVE_PARKED_GND
    EXPECT_EQ(driver_->text(32829), L"Unblock");
    EXPECT_EQ(driver_->text(32838), L"Re-read");
    EXPECT_EQ(driver_->text(32858), L"Flush static");
    EXPECT_EQ(driver_->selection(32818), 15);  // RANGE 40
    EXPECT_EQ(driver_->selection(32847), 5);   // MAX_LIVE_SEL 500
    EXPECT_EQ(GetWindowLongW(driver_->control(32797), GWL_STYLE) & 0xF, BS_CHECKBOX);

    // Before the simulator connects its light is red; the idle link light is black.
    EXPECT_GT(test::countScreenPixels(window_, RECT{397, 30, 425, 112}, RGB(255, 0, 0)), 14 * 35);
    EXPECT_GT(test::countScreenPixels(window_, RECT{426, 30, 453, 112}, RGB(0, 0, 0)), 13 * 35);

    // The start-up refreshed every setting's control: none was missing.
    EXPECT_FALSE(logHas("GetDlgItem failed")) << test::readFile(dir_ / "Log.txt");
}

// A check box clicked once from its default: the saved value, and what the
// status line then shows (a message, nothing, or the line as it was).
enum class Shows { Message, Cleared, Unchanged };
struct CheckBoxRow {
    uint16_t id;
    const char* key;
    bool defaultValue;
    Shows shows;
};

TEST_F(MainWindowGuiTest, CheckBoxesSaveAndShowTheirMessages) {
    // SCAN_LIVERIES is not here: the test settings switch it off, and
    // switching it on restarts the run for a scan. Nor is SCAN_AIRPORTS: the
    // start-up's airport scan switches it off.
    ASSERT_TRUE(waitScanAirportsOff());
    const std::vector<CheckBoxRow> rows{
        {32798, "LIG_AUTOMATIC", true, Shows::Message},
        {32800, "SUPPRESS_STUB", true, Shows::Cleared},
        {32799, "LIG_PRIORITIZE", false, Shows::Message},
        {32779, "LOG", true, Shows::Unchanged},
        {32771, "ALWAYS_ON_TOP", false, Shows::Message},
        {32802, "AFG_AUTOMATIC", true, Shows::Unchanged},
        {32773, "GUID_CHANGES", true, Shows::Message},
        {32778, "NAV_LIGHTS_WHILE_PARKED", true, Shows::Unchanged},
        {32777, "LEARN_SOFT", true, Shows::Unchanged},
        {32819, "AUTO_RANGE", true, Shows::Cleared},
        {32775, "AEROWINX", false, Shows::Message},
        {32809, "LIGHT_AIRCRAFT", true, Shows::Unchanged},
        {32810, "HELICOPTERS", true, Shows::Unchanged},
        {32811, "HIGH_PERF_AIRCRAFT", true, Shows::Unchanged},
        {32833, "COLLISION_USER_AIR", true, Shows::Message},
        {32835, "COLLISION_LIVE_PARKED_GND", false, Shows::Cleared},
        {32834, "COLLISION_USER_GND", true, Shows::Message},
        {32856, "STRAIGHT_PBS_ONLY", false, Shows::Unchanged},
        {32852, "PARK_FAKE", false, Shows::Unchanged},
        {32854, "WEEK", false, Shows::Unchanged},
        {32851, "PARK_SOFT", true, Shows::Unchanged},
        {32850, "INITIAL_LOAD_ONLY", false, Shows::Message},
    };
    for (const CheckBoxRow& row : rows) {
        SCOPED_TRACE(row.key);
        const bool shownBefore = statusTextPixels() > 0;
        driver_->click(row.id);
        EXPECT_EQ(driver_->checked(row.id), !row.defaultValue);
        EXPECT_TRUE(waitSaved(row.key, row.defaultValue ? "false" : "true")) << saved(row.key);
        const bool shown = row.shows == Shows::Message || (row.shows == Shows::Unchanged && shownBefore);
        EXPECT_TRUE(waitStatusShown(shown));
    }
    // AUTO_RANGE off gave the range box back to the user and greyed the height box.
    EXPECT_TRUE(driver_->enabled(32818));
    EXPECT_FALSE(driver_->enabled(32820));
    EXPECT_TRUE(logHas("Be aware, no collision avoidance") == false);  // these messages are not logged
}

struct ComboRow {
    uint16_t id;
    const char* key;
    int index;
    const char* value;
};

TEST_F(MainWindowGuiTest, ComboBoxesSaveThePickedChoice) {
    const auto pickAndCheck = [this](const ComboRow& row) {
        SCOPED_TRACE(row.key);
        driver_->pick(row.id, row.index);
        EXPECT_TRUE(waitSaved(row.key, row.value)) << saved(row.key);
        EXPECT_EQ(driver_->selection(row.id), row.index);
    };
    const std::vector<ComboRow> rows{
        {32808, "MATCHING_DEPTH", 1, "2"},   {32820, "AR_ABOVE_HEIGHT", 0, "18000"}, {32846, "MAX_PARK_SEL", 2, "50"},
        {32847, "MAX_LIVE_SEL", 0, "10"},    {32840, "AIRP_RANGE", 5, "30"},         {32841, "AIRP_HEIGHT", 9, "36000"},
    };
    for (const ComboRow& row : rows) pickAndCheck(row);
    // The range is the user's only with AUTO_RANGE off; with it on, the loop sets it.
    driver_->click(32819);
    ASSERT_TRUE(waitSaved("AUTO_RANGE", "false")) << saved("AUTO_RANGE");
    pickAndCheck({32818, "RANGE", 6, "10"});
}

TEST_F(MainWindowGuiTest, ScanSwitchedOnBeforeTheLinkAsksForARestart) {
    ASSERT_TRUE(waitScanAirportsOff());
    driver_->click(32801);
    EXPECT_TRUE(waitLog("Your airports will be scanned\r\n"));
    EXPECT_TRUE(waitLog("Exiting: NEW SETTINGS"));
    EXPECT_TRUE(waitSaved("SCAN_AIRPORTS", "true")) << saved("SCAN_AIRPORTS");
}

TEST_F(MainWindowGuiTest, EditBoxesTakeTheirInputOnEnter) {
    for (const uint16_t id : {32788, 32828, 32839, 32848, 32855}) driver_->enable(id);

    driver_->typeAndEnter(32828, L"klm123");
    EXPECT_EQ(driver_->text(32828), L"KLM123");
    EXPECT_TRUE(waitSaved("BLOCK_CALLSIGN", "KLM123")) << saved("BLOCK_CALLSIGN");
    EXPECT_TRUE(driver_->enabled(32829));
    EXPECT_TRUE(waitLog("live aircraft with callsign 'KLM123' will be blocked"));
    driver_->click(32829);  // Unblock
    EXPECT_EQ(driver_->text(32828), L"");
    EXPECT_TRUE(waitSaved("BLOCK_CALLSIGN", "")) << saved("BLOCK_CALLSIGN");
    EXPECT_FALSE(driver_->enabled(32829));

    driver_->typeAndEnter(32839, L"zzzz");  // not in the test airports list
    EXPECT_TRUE(waitLog("destination 'ZZZZ' is unknown ..."));
    EXPECT_EQ(driver_->text(32839), L"");
    driver_->typeAndEnter(32839, L"eham");
    EXPECT_TRUE(waitLog("New destination: EHAM"));
    EXPECT_EQ(driver_->text(32839), L"EHAM");
    EXPECT_TRUE(waitSaved("DESTINATION", "EHAM")) << saved("DESTINATION");
    driver_->typeAndEnter(32839, L"");
    EXPECT_TRUE(waitLog("destination set to empty"));
    EXPECT_TRUE(driver_->enabled(32838));

    driver_->typeAndEnter(32848, L"150");
    EXPECT_EQ(driver_->text(32848), L"100");
    driver_->typeAndEnter(32848, L"abc");
    EXPECT_TRUE(waitLog("invalid input: abc"));
    EXPECT_EQ(driver_->text(32848), L"100");

    driver_->typeAndEnter(32855, L"3.3");  // no park airport: Enter is swallowed
    EXPECT_EQ(driver_->text(32855), L"3.3");
    EXPECT_TRUE(waitSaved("MAX_FIT", "47")) << saved("MAX_FIT");

    const fs::path missing = dir_ / "no such folder";
    driver_->typeAndEnter(32788, missing.wstring());
    EXPECT_TRUE(waitLog("This install path does not exist: "));
    EXPECT_TRUE(waitSaved("SIM_INSTALL_PATH", gf_pathToUtf8(dir_))) << saved("SIM_INSTALL_PATH");
    const fs::path docs = dir_ / "docs";
    driver_->typeAndEnter(32788, docs.wstring());
    EXPECT_TRUE(waitLog("Install path exists, Corvane_P3D will restart"));
    EXPECT_TRUE(waitSaved("SIM_INSTALL_PATH", gf_pathToUtf8(docs))) << saved("SIM_INSTALL_PATH");
    EXPECT_TRUE(waitLog("Exiting: NEW SETTINGS"));
}

TEST_F(MainWindowGuiTest, CloseShowsItsMessageAtOnce) {
    // Closed once the start-up's last message is shown (the same count twice in a row).
    int before = 0;
    int previous = -1;
    ASSERT_TRUE(waitUntil(
        [&] {
            before = test::countScreenPixels(window_, kStatusLine, kYellowText, kTextTolerance);
            const bool steady = before > 0 && before == previous;
            previous = before;
            return steady;
        },
        kShowTimeout));
    driver_->send(window_, WM_CLOSE, 0, 0);
    // Painted before the close click is answered; under Wine it reaches the
    // screen when the window's thread next waits, so looked for while the window stands.
    int after = 0;
    EXPECT_TRUE(waitUntil(
        [&] {
            after = test::countScreenPixels(window_, kStatusLine, kYellowText, kTextTolerance);
            return (after > 0 && after != before) || !IsWindow(window_);
        },
        kShowTimeout));
    EXPECT_GT(after, 0);
    EXPECT_NE(after, before);
    EXPECT_EQ(program_->waitExit(kExitTimeout), std::optional<DWORD>(0));
    EXPECT_TRUE(logHas("Exiting: USER CLOSED SIM"));
}

}  // namespace
}  // namespace vorn
