/*
 * Makes and removes the flight-plan folder, holding its path under a mutex, and writes one plan
 * file per object. The airport texts are checked as codes, escaped, and formatted into a fixed
 * eight-line AceXML text. The check runs before the file is opened, so a rejected pair leaves an
 * existing file untouched.
 */
#include "simlink/flight_plan.h"

#include <fstream>
#include <mutex>

#include <fmt/format.h>

#include "core/log.h"
#include "core/paths.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

constexpr size_t kShortestCode = 2;
constexpr size_t kLongestCode = 8;

std::mutex gFolderMutex;
fs::path gFolder;

// Replaces the five XML special characters with their entities, so "A&B" becomes "A&amp;B". Every
// other byte, non-ASCII included, passes unchanged.
std::string lf_xmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c; break;
        }
    }
    return out;
}

}  // namespace

fs::path gf_flightPlanFolder() {
    std::lock_guard lock(gFolderMutex);
    return gFolder;
}

// The path is stored only after both folders exist. When a creation throws, gf_flightPlanFolder
// keeps its earlier value.
void gf_createFlightPlanFolderIn(const fs::path& dataFolder) {
    const fs::path folder = dataFolder / kFlightPlanFolderName;
    if (!fs::exists(dataFolder)) fs::create_directories(dataFolder);
    if (!fs::exists(folder)) fs::create_directory(folder);
    std::lock_guard lock(gFolderMutex);
    gFolder = folder;
}

void gf_createFlightPlanFolder() { gf_createFlightPlanFolderIn(dataFolder); }

void gf_removeFlightPlanFolderIn(const fs::path& dataFolder) {
    const fs::path folder = dataFolder / kFlightPlanFolderName;
    std::error_code ec;
    // The error_code forms keep an unreachable folder from throwing. A folder that is simply
    // missing returns without a log line.
    if (!fs::exists(folder, ec)) {
        if (ec) gf_logLine(fmt::format("gf_removeFlightPlanFolder: {}", ec.message()));
        return;
    }
    fs::remove_all(folder, ec);
    if (ec) gf_logLine(fmt::format("gf_removeFlightPlanFolder: {}", ec.message()));
}

void gf_removeFlightPlanFolder() { gf_removeFlightPlanFolderIn(dataFolder); }

fs::path gf_flightPlanFileName(uint32_t objectId) { return fs::path(fmt::format("{}.pln", objectId)); }

std::string_view gf_flightRules(uint32_t sizeCategory) {
    // Category 2 gives IFR. Category 0, and 4 or anything higher, gives VFR.
    return sizeCategory >= 1 && sizeCategory <= 3 ? "IFR" : "VFR";
}

bool gf_plausibleAirportCode(std::string_view code) {
    // An empty text passes and gives an empty ID element in the plan.
    if (code.empty()) return true;
    if (code.size() < kShortestCode || code.size() > kLongestCode) return false;
    for (const char c : code) {
        // Explicit ASCII ranges, not locale-dependent classification: "EGLL" and "K7N" pass, while
        // "A", "K JF" and "ÄBC" fail.
        const bool letterOrDigit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!letterOrDigit) return false;
    }
    return true;
}

std::string gf_flightPlanText(uint32_t sizeCategory, std::string_view origin, std::string_view destination) {
    return fmt::format(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<SimBase.Document Type=\"AceXML\" version=\"4,3\">\r\n"
        "<FlightPlan.FlightPlan>\r\n"
        "<FPType>{}</FPType>\r\n"
        "<DepartureID>{}</DepartureID>\r\n"
        "<DestinationID>{}</DestinationID>\r\n"
        "</FlightPlan.FlightPlan>\r\n"
        "</SimBase.Document>\r\n",
        gf_flightRules(sizeCategory), lf_xmlEscaped(origin), lf_xmlEscaped(destination));
}

bool gf_writeFlightPlan(const fs::path& path, uint32_t sizeCategory, std::string_view origin,
                        std::string_view destination) {
    if (!gf_plausibleAirportCode(origin) || !gf_plausibleAirportCode(destination)) {
        gf_logMarked(fmt::format("No flight plan for the airports '{}' and '{}': not airport codes",
                                 lf_xmlEscaped(origin), lf_xmlEscaped(destination)));
        return false;
    }
    // Binary mode writes the CR LF endings as they are, with no newline translation. trunc
    // replaces an earlier plan of the same object.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    const std::string text = gf_flightPlanText(sizeCategory, origin, destination);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    // The stream state after the flush also reports a failed write or flush.
    return static_cast<bool>(out);
}

}  // namespace vorn
