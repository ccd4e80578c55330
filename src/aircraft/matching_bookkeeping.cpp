#include "aircraft/matching_bookkeeping.h"

#include <algorithm>

#include <fmt/format.h>

#include "aircraft/aircraft_data.h"
#include "core/log.h"
#include "core/number_text.h"
#include "core/panel/status_line.h"
#include "core/run_flags.h"
#include "core/settings.h"
#include "core/user_error.h"
#include "core/user_errors.h"

namespace vorn {

std::unordered_map<int32_t, TitleView> requestedTitles;
std::vector<std::string> uncreatableTitles;
TextHashSet uncreatableKinds;
TextHashSet unmatchedAircraft;
std::array<uint32_t, kMatchSteps> matchStepCounts{};

namespace {

constexpr std::string_view kSimName = "P3D";
// Room for the summary's lines.
constexpr size_t kSummaryLineCapacity = 256;
// The summary's banners, 100 characters wide: 31 '*' on each side of the
// heading, 100 '*' for the closing line.
constexpr int32_t kHeadingHalfWidth = 32;
constexpr int32_t kClosingHalfWidth = 50;

std::vector<std::string> lf_uncreatableKindLines() {
    std::vector<std::string> lines;
    lines.reserve(uncreatableKinds.size());
    for (const std::string& kind : uncreatableKinds) lines.push_back("  " + kind);
    return lines;
}

}  // namespace

void gf_recordRequestedLiveryTitle(int32_t requestId, TitleView title) { requestedTitles[requestId] = title; }

TitleView gf_getRequestedLiveryTitle(int32_t requestId) {
    const auto entry = requestedTitles.find(requestId);
    if (entry == requestedTitles.end()) return {};
    if (gf_isUncreatableTitle(entry->second)) {
        requestedTitles.erase(entry);
        return {};
    }
    return entry->second;
}

void gf_clearRequestedLiveryTitles() { requestedTitles.clear(); }

bool gf_isUncreatableTitle(std::string_view title) {
    return std::find(uncreatableTitles.begin(), uncreatableTitles.end(), title) != uncreatableTitles.end();
}

void gf_liveryCouldNotBeCreated(const AircraftData& aircraft) {
    if (gf_isStopping()) return;
    gf_setStatusLine(fmt::format("{} '{}' could not be created by your Sim!", aircraft.callsign, aircraft.liveryTitle),
                     true);
    uncreatableTitles.emplace_back(aircraft.liveryTitle);
    uncreatableKinds.insert(aircraft.type + " " + aircraft.airline);
    if (uncreatableTitles.size() >= kMaxUncreatableTitles) {
        const std::string message = fmt::format("There are too many liveries that could not be created by {}!", kSimName);
        gf_logLine(fmt::format("\n{}Error 81, {}\n", "===> ", message));
        throw UserErrorException(kUserErrorTooManyUncreatable, fmt::format("{}, see Log.txt", message));
    }
}

void gf_addUnmatchedAircraft(std::string text) { unmatchedAircraft.insert(std::move(text)); }

void gf_logUnmatchedAircraft() {
    if (unmatchedAircraft.empty() || !LOG.value.load()) return;
    gf_logLine("\nNo match found for:");
    for (const std::string& text : unmatchedAircraft) gf_logLine(text);
    gf_logLine("");
}

void gf_clearUnmatchedAircraft() { unmatchedAircraft.clear(); }

void gf_liveryMatchingSummary() {
    std::vector<std::string> lines;
    lines.reserve(kSummaryLineCapacity);
    lines.push_back(gf_starBannerLine(kHeadingHalfWidth, kHeadingHalfWidth, true, false, "live traffic livery matching summary"));
    lines.emplace_back("Matches at step: ");
    for (size_t step = 1; step <= kMatchSteps; ++step) lines.push_back(fmt::format("  {}: {}", step, matchStepCounts[step - 1]));
    if (!uncreatableKinds.empty()) {
        lines.push_back(fmt::format("\nCould not be created by {}:", kSimName));
        for (std::string& line : lf_uncreatableKindLines()) lines.push_back(std::move(line));
    }
    lines.push_back(gf_starBannerLine(kClosingHalfWidth, kClosingHalfWidth, false, true, ""));
    for (const std::string& line : lines) gf_logLine(line);
}

}  // namespace vorn
