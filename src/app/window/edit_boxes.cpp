#include "app/window/edit_boxes.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include <fmt/format.h>

#include "app/window/control_display.h"
#include "app/window/option_commands.h"
#include "app/window/setting_saves.h"
#include "core/log.h"
#include "core/panel/panel_requests.h"
#include "core/panel/status_line.h"
#include "core/paths.h"
#include "core/product.h"
#include "core/run_control/exit_reason.h"

namespace vorn {

namespace {

constexpr size_t kCallsignMinBytes = 4;
constexpr size_t kCallsignMaxBytes = 8;
constexpr size_t kAirportCodeBytes = 4;
// MAX_FIT counts half hours: hours = MAX_FIT x 0.5 + 0.5.
constexpr float kHalfHour = 0.5f;

std::string lf_upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

void lf_message(std::string_view text) { gf_setStatusLine(text, true); }

}  // namespace

void lf_processInstallPath(std::string_view path) {
    gf_clearErrorStatus();
    gf_clearStatusLine();
    if (path.empty()) {
        if (!SIM_INSTALL_PATH.value().empty()) gf_setSetting(SIM_INSTALL_PATH, std::string());
        return;
    }
    try {
        if (!std::filesystem::exists(gf_pathFromUtf8(path))) {
            lf_message(fmt::format("This install path does not exist: {}", path));
            return;
        }
    } catch (const std::filesystem::filesystem_error& e) {
        lf_message(fmt::format("This install path cannot be checked: {} ({})", path, e.code().message()));
        return;
    }
    gf_setSetting(SIM_INSTALL_PATH, std::string(path));
    lf_message(fmt::format("Install path exists, {} will restart", kProgramId));
    gf_requestInstallPathRestart();
}

void lf_processBlockCallsign() {
    gf_clearStatusLine();
    const std::string text = lf_getTextFromId(BLOCK_CALLSIGN.controlId);
    if (text.empty()) {
        if (!BLOCK_CALLSIGN.value().empty()) lf_unblockCallsign();
        return;
    }
    if (text.size() < kCallsignMinBytes || text.size() > kCallsignMaxBytes) {
        lf_message(fmt::format("callsign '{}' is not valid", text));
        gf_showStringOption(BLOCK_CALLSIGN);
        return;
    }
    const std::string callsign = lf_upper(text);
    if (callsign == BLOCK_CALLSIGN.value()) {
        lf_message(fmt::format("callsign '{}' was already set ...", callsign));
        gf_showStringOption(BLOCK_CALLSIGN);
        return;
    }
    gf_setSetting(BLOCK_CALLSIGN, callsign);
    gf_showStringOption(BLOCK_CALLSIGN);
    unblockButton.enable(true);
    lf_message(fmt::format("live aircraft with callsign '{}' will be blocked", callsign));
    blockCallsignRequest.store(true);
}

void lf_unblockCallsign() {
    const std::string old = BLOCK_CALLSIGN.value();
    if (old.empty()) return;
    gf_setSetting(BLOCK_CALLSIGN, std::string());
    gf_showStringOption(BLOCK_CALLSIGN);
    unblockButton.enable(false);
    lf_message(fmt::format("no more blocking of live aircraft '{}'", old));
    blockCallsignRequest.store(true);
}

void lf_processDestination() {
    gf_clearStatusLine();
    const std::string text = lf_getTextFromId(DESTINATION.controlId);
    if (text.empty()) {
        // Saved with the other texts when the run closes down.
        DESTINATION.assign(std::string());
        rereadButton.enable(true);
        lf_message("destination set to empty");
        return;
    }
    if (text.size() != kAirportCodeBytes) {
        lf_message(fmt::format("destination '{}' is not valid", text));
        gf_showStringOption(DESTINATION);
        return;
    }
    const std::string code = lf_upper(text);
    if (code == DESTINATION.value()) {
        lf_message(fmt::format("destination '{}' was already set ...", code));
        gf_showStringOption(DESTINATION);
        return;
    }
    if (const std::optional<LatLon> position = gf_lookupAirport(code)) {
        lf_setDestination(code, *position);
        return;
    }
    lf_message(fmt::format("destination '{}' is unknown ...", code));
    gf_showStringOption(DESTINATION);
}

void lf_setDestination(std::string_view code, LatLon position) {
    gf_setSetting(DESTINATION, std::string(code));
    gf_showStringOption(DESTINATION);
    lf_message(fmt::format("New destination: {}", code));
    // The park-airport list is the worker's: it puts the airport first.
    gf_requestDestination(std::string(code), position);
    rereadButton.enable(false);
}

int lf_processTbInt(EditOption& option) {
    const std::string text = lf_getTextFromId(option.controlId);
    const bool saved = &option != &parking_percentage;
    int result = 0;
    try {
        if (!text.empty()) {
            const int n = std::stoi(text);
            if (n == option.value.load()) {
                lf_message(fmt::format("Same {} value {}, no changes made", option.name, n));
            } else {
                option.value.store(option.clamp(n));
                if (saved) gf_saveSetting(option);
                result = 1;
            }
        } else {
            option.value.store(saved ? option.clamp(option.defaultValue) : 0);
            if (saved) gf_saveSetting(option);
            result = 1;
        }
        if (result == 1) gf_setStatusLine(fmt::format("The new {} is {}", option.name, option.value.load()), false);
    } catch (const std::invalid_argument&) {
        lf_message(fmt::format("invalid input: {}", text));
    } catch (const std::exception& e) {
        gf_logMarked(fmt::format("{}: {}, h={} ", "lf_processTbInt", e.what(), text));
    }
    gf_showIntOption(option);
    return result;
}

bool lf_processTbFloat(EditOption& option) {
    const std::string text = lf_getTextFromId(option.controlId);
    bool result = false;
    try {
        if (!text.empty()) {
            const float f = std::stof(text);
            // "nan" and "inf" parse, but are no number of hours.
            if (!std::isfinite(f)) throw std::invalid_argument("stof: not a finite number");
            if (f == option.floatValue()) {
                lf_message(fmt::format("Same {} value {}, no changes made", option.name, f));
            } else {
                const float hours = std::clamp(f, option.floatMinimum(), option.floatMaximum());
                const auto halfHours = static_cast<int32_t>(std::lround(2.0f * hours));
                MAX_FIT.value.store(MAX_FIT.clamp(halfHours - 1));
                gf_saveSetting(MAX_FIT);
                result = true;
            }
        } else {
            MAX_FIT.value.store(MAX_FIT.clamp(MAX_FIT.defaultValue));
            gf_saveSetting(MAX_FIT);
            result = true;
        }
        if (result) {
            option.setFloatValue(std::clamp(static_cast<float>(MAX_FIT.value.load()) * kHalfHour + kHalfHour,
                                            option.floatMinimum(), option.floatMaximum()));
            gf_setStatusLine(fmt::format("The new {} is {:.1F}", option.name, option.floatValue()), false);
        }
    } catch (const std::exception& e) {
        gf_logLine(fmt::format("{}: {}, h={}", "lf_processTbFloat", e.what(), text));
    }
    gf_showFloatOption(option);
    return result;
}

void gf_enterInTextBox(StringOption& option) {
    gf_clearStatusLine();
    if (&option == &BLOCK_CALLSIGN)
        lf_processBlockCallsign();
    else if (&option == &DESTINATION)
        lf_processDestination();
    else if (&option == &ALL_INSTALL_PATH)
        lf_processInstallPath(lf_getTextFromId(ALL_INSTALL_PATH.controlId));
}

void gf_enterInPercentBox() {
    gf_clearStatusLine();
    lf_processTbInt(parking_percentage);
}

void gf_enterInMaxFitBox() {
    gf_clearStatusLine();
    if (!parkAirportLoaded.load()) return;
    if (lf_processTbFloat(MAX_FIT_FL)) lf_announceResponse();
}

}  // namespace vorn
