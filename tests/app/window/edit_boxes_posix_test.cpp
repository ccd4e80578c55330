#include "app/window/edit_boxes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <fmt/format.h>

#include "app/window/control_surface.h"
#include "app/window/setting_saves.h"
#include "core/panel/panel_requests.h"
#include "core/panel/status_line.h"
#include "core/paths.h"
#include "core/run_control/exit_reason.h"
#include "core/run_flags.h"
#include "core/settings.h"
#include "core/utf.h"
#include "support/window_state.h"

namespace vorn {
namespace {

using test::readEntries;
using test::valueOf;

class EditBoxesTest : public test::WindowStateTest {
protected:
    static std::string status() { return gf_statusLineView().text; }
    std::string saved(const std::string& key) const {
        gf_waitForSettingSaves();
        if (!std::filesystem::exists(file)) return "(no file)";
        return valueOf(readEntries(file), key);
    }
    static void type(const OptionControl& control, std::string_view text) {
        gf_setControlText(control.controlId, gf_utf8ToUtf16(text));
    }
    static std::string shown(const OptionControl& control) {
        return gf_utf16ToUtf8(gf_controlText(control.controlId).value_or(L"(none)"));
    }
};

TEST_F(EditBoxesTest, TypedCallsignIsBlockedInUpperCase) {
    type(BLOCK_CALLSIGN, "klm123");
    gf_enterInTextBox(BLOCK_CALLSIGN);
    EXPECT_EQ(BLOCK_CALLSIGN.value(), "KLM123");
    EXPECT_EQ(saved("BLOCK_CALLSIGN"), "KLM123");
    EXPECT_EQ(shown(BLOCK_CALLSIGN), "KLM123");
    EXPECT_TRUE(gf_isControlEnabled(unblockButton.controlId));
    EXPECT_TRUE(blockCallsignRequest.load());
    EXPECT_TRUE(logHas("live aircraft with callsign 'KLM123' will be blocked"));

    blockCallsignRequest = false;
    type(BLOCK_CALLSIGN, "KLM123");
    gf_enterInTextBox(BLOCK_CALLSIGN);
    EXPECT_EQ(status(), "callsign 'KLM123' was already set ...");
    EXPECT_FALSE(blockCallsignRequest.load());

    for (const char* invalid : {"kl", "abcdefghi"}) {
        type(BLOCK_CALLSIGN, invalid);
        gf_enterInTextBox(BLOCK_CALLSIGN);
        EXPECT_EQ(status(), fmt::format("callsign '{}' is not valid", invalid));
        EXPECT_EQ(shown(BLOCK_CALLSIGN), "KLM123");  // the stored value again
        EXPECT_EQ(BLOCK_CALLSIGN.value(), "KLM123");
    }

    // The Unblock button, and an empty box, end the blocking.
    gf_enterInTextBox(BLOCK_CALLSIGN);
    lf_unblockCallsign();
    EXPECT_EQ(BLOCK_CALLSIGN.value(), "");
    EXPECT_EQ(saved("BLOCK_CALLSIGN"), "");
    EXPECT_FALSE(gf_isControlEnabled(unblockButton.controlId));
    EXPECT_EQ(status(), "no more blocking of live aircraft 'KLM123'");
    EXPECT_TRUE(blockCallsignRequest.load());
}

TEST_F(EditBoxesTest, EmptyCallsignBoxWithNothingBlockedDoesNothing) {
    gf_setStatusLine("earlier", false);
    gf_enterInTextBox(BLOCK_CALLSIGN);
    EXPECT_EQ(status(), "");
    EXPECT_FALSE(blockCallsignRequest.load());
    gf_waitForSettingSaves();
    EXPECT_FALSE(std::filesystem::exists(file));
}

std::optional<LatLon> lf_twoAirports(std::string_view icao) {
    if (icao == "EHAM") return LatLon{52.3086, 4.7639};
    if (icao == "EDDF") return LatLon{50.0333, 8.5706};
    return std::nullopt;
}

TEST_F(EditBoxesTest, KnownDestinationIsSetAndHandedToTheWorker) {
    gf_setAirportLookup(lf_twoAirports);
    gf_enableControlWindow(rereadButton.controlId, true);
    type(DESTINATION, "eham");
    gf_enterInTextBox(DESTINATION);
    EXPECT_EQ(DESTINATION.value(), "EHAM");
    EXPECT_EQ(saved("DESTINATION"), "EHAM");
    EXPECT_EQ(shown(DESTINATION), "EHAM");
    EXPECT_EQ(status(), "New destination: EHAM");
    EXPECT_FALSE(gf_isControlEnabled(rereadButton.controlId));
    const auto request = gf_takeDestinationRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->code, "EHAM");
    EXPECT_DOUBLE_EQ(request->position.lat, 52.3086);

    type(DESTINATION, "EHAM");
    gf_enterInTextBox(DESTINATION);
    EXPECT_EQ(status(), "destination 'EHAM' was already set ...");

    type(DESTINATION, "abc");
    gf_enterInTextBox(DESTINATION);
    EXPECT_EQ(status(), "destination 'abc' is not valid");
    EXPECT_EQ(shown(DESTINATION), "EHAM");

    type(DESTINATION, "zzzz");
    gf_enterInTextBox(DESTINATION);
    EXPECT_EQ(status(), "destination 'ZZZZ' is unknown ...");
    EXPECT_EQ(shown(DESTINATION), "EHAM");
    EXPECT_FALSE(gf_takeDestinationRequest());

    type(DESTINATION, "");
    gf_enterInTextBox(DESTINATION);
    EXPECT_EQ(DESTINATION.value(), "");
    EXPECT_EQ(saved("DESTINATION"), "EHAM");  // an empty destination is saved at close-down
    EXPECT_TRUE(gf_isControlEnabled(rereadButton.controlId));
    EXPECT_TRUE(logHas("destination set to empty"));
}

struct PercentCase {
    std::string_view typed;
    int32_t value;
    std::string_view message;
    int result;
};

TEST_F(EditBoxesTest, PercentageTakesClampedNumbersWithoutSaving) {
    const std::vector<PercentCase> cases{
        {"150", 100, "The new parking_percentage is 100", 1},
        {"abc", 100, "invalid input: abc", 0},
        {"", 0, "The new parking_percentage is 0", 1},
        {" 45%", 45, "The new parking_percentage is 45", 1},
        {"45", 45, "Same parking_percentage value 45, no changes made", 0},
        {"99999999999", 45, "", 0},
    };
    for (const PercentCase& c : cases) {
        SCOPED_TRACE(c.typed);
        type(parking_percentage, c.typed);
        gf_clearStatusLine();
        EXPECT_EQ(lf_processTbInt(parking_percentage), c.result);
        EXPECT_EQ(parking_percentage.value.load(), c.value);
        EXPECT_EQ(shown(parking_percentage), std::to_string(c.value));
        EXPECT_EQ(status(), c.message);
    }
    EXPECT_TRUE(logHas("===> lf_processTbInt: stoi, h=99999999999 "));
    gf_waitForSettingSaves();
    EXPECT_FALSE(std::filesystem::exists(file));
}

struct MaxFitCase {
    std::string_view typed;
    int32_t maxFit;
    std::string_view shownHours;
    bool result;
};

TEST_F(EditBoxesTest, MaxFitIsStoredAsHalfHours) {
    parkAirportLoaded = true;
    const std::vector<MaxFitCase> cases{
        {"3.3", 6, "3.5", true},   {"0.2", 0, "0.5", true},  {"30", 47, "24", true},
        {"24", 47, "24", false},   {"nan", 47, "24", false}, {"inf", 47, "24", false},
        {"hours", 47, "24", false}, {"", 47, "24", true},
    };
    for (const MaxFitCase& c : cases) {
        SCOPED_TRACE(c.typed);
        type(MAX_FIT_FL, c.typed);
        EXPECT_EQ(lf_processTbFloat(MAX_FIT_FL), c.result);
        EXPECT_EQ(MAX_FIT.value.load(), c.maxFit);
        EXPECT_EQ(shown(MAX_FIT_FL), c.shownHours);
        if (c.result) {
            EXPECT_EQ(saved("MAX_FIT"), std::to_string(c.maxFit));
        }
    }
    EXPECT_TRUE(logHas("lf_processTbFloat: stof: not a finite number, h=nan"));
}

TEST_F(EditBoxesTest, MaxFitEnterWithoutAParkAirportDoesNothing) {
    type(MAX_FIT_FL, "3.3");
    gf_enterInMaxFitBox();
    EXPECT_EQ(MAX_FIT.value.load(), 47);
    EXPECT_EQ(shown(MAX_FIT_FL), "3.3");
    gf_waitForSettingSaves();
    EXPECT_FALSE(std::filesystem::exists(file));

    parkAirportLoaded = true;
    secondCount = 40;
    gf_enterInMaxFitBox();
    EXPECT_EQ(MAX_FIT.value.load(), 6);
    EXPECT_EQ(status(), "Corvane_P3D will respond in 5 seconds ...");
}

TEST_F(EditBoxesTest, ExistingInstallPathIsStoredAndRestartsTheRun) {
    gf_setErrorStatus("151: No P3D install path detected");
    const std::string missing = gf_pathToUtf8(dir / "no such folder");
    lf_processInstallPath(missing);
    EXPECT_EQ(status(), "This install path does not exist: " + missing);
    EXPECT_FALSE(gf_statusLineView().error);
    EXPECT_EQ(saved("SIM_INSTALL_PATH"), "(no file)");
    EXPECT_FALSE(stopRequested.load());

    const std::string existing = gf_pathToUtf8(dir);
    type(ALL_INSTALL_PATH, existing);
    gf_enterInTextBox(ALL_INSTALL_PATH);
    EXPECT_EQ(SIM_INSTALL_PATH.value(), existing);
    EXPECT_EQ(saved("SIM_INSTALL_PATH"), existing);
    EXPECT_TRUE(logHas("Install path exists, Corvane_P3D will restart"));
    EXPECT_EQ(exitReason.load(), ExitReason::NewSettings);
    EXPECT_EQ(restartDelaySeconds.load(), 3);

    // Emptied again: the stored path goes, nothing restarts a second time.
    lf_processInstallPath("");
    EXPECT_EQ(saved("SIM_INSTALL_PATH"), "");
}

TEST_F(EditBoxesTest, InstallPathWhileStoppingKeepsTheEarlierReason) {
    gf_requestStop(ExitReason::SimConnectError, 9);
    lf_processInstallPath(gf_pathToUtf8(dir));
    EXPECT_EQ(status(), "Install path exists, Corvane_P3D will restart");
    EXPECT_EQ(exitReason.load(), ExitReason::SimConnectError);
    EXPECT_EQ(restartDelaySeconds.load(), 9);
}

}  // namespace
}  // namespace vorn
