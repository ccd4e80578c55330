/*
 * Keeps the user's stand for the park airports. It reads and rewrites my_park_airports.txt so that
 * the first park airport's line holds its code and reserved stand, and it reads or changes the
 * shared park-airport state. Every public function takes parkAirportsMutex.
 * lf_saveMyParkAirportLocked expects its caller to hold that lock, which lets gf_rememberUserStand
 * change the first entry and save it under one lock. A file that exists but cannot be read is
 * never overwritten; only an absent one is created.
 */
#include "airports/reserved_stand.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "airports/park_airports_state.h"
#include "core/log.h"
#include "core/panel/status_line.h"
#include "core/paths.h"
#include "core/text_file.h"
#include "core/text_split.h"

namespace vorn {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace

MyParkAirportsText lf_myParkAirportLines() {
    MyParkAirportsText text;
    const std::string file = gf_pathToUtf8(myParkAirportsPath);
    std::error_code error;
    const fs::file_status status = fs::status(myParkAirportsPath, error);
    // An absent file returns the text in its default state, which the saver treats as a file to
    // create.
    if (status.type() == fs::file_type::not_found) return text;
    // Set before the checks below so that each early return reports the file as unreadable, not as
    // absent.
    text.state = MyParkAirportsText::State::Unreadable;
    if (error) {
        text.failure = fmt::format("{} could not be read: {}", file, error.message());
        return text;
    }
    if (status.type() != fs::file_type::regular) {
        text.failure = fmt::format("{} could not be read: not a file", file);
        return text;
    }
    std::ifstream in(myParkAirportsPath, std::ios::binary);
    if (!in) {
        text.failure = fmt::format("{} could not be opened", file);
        return text;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A UTF-8 byte-order mark is stripped from the first line only, so it cannot hide the
        // first entry's code.
        if (text.lines.empty() && line.rfind(kUtf8Bom, 0) == 0) line.erase(0, kUtf8Bom.size());
        text.lines.push_back(std::move(line));
    }
    // Only bad() counts as a failure: getline ending at end of file sets fail and eof, which is
    // the normal finish. The lines read so far are dropped.
    if (in.bad()) {
        text.lines.clear();
        text.failure = fmt::format("{} could not be read to its end", file);
        return text;
    }
    text.state = MyParkAirportsText::State::Read;
    return text;
}

bool lf_updateMyParkAirportStand(std::string_view code, const std::string& newLine, std::string& line) {
    const std::vector<std::string> parts = gf_splitTrim(line, ',');
    // Example: line "EDDF, A12" splits into "EDDF" and "A12"; code "EDDF" matches exactly (letter
    // case counts), and the line becomes newLine.
    if (parts.empty() || parts[0] != code) return false;
    line = newLine;
    gf_logLine(fmt::format("{}:{} updated stand", kMyParkAirportsName, newLine));
    return true;
}

void lf_saveMyParkAirportLocked() {
    const auto& list = parkAirportsState.list;
    if (list.empty()) return;
    const ParkAirport& first = list.front();
    // Example: code "EDDF" with stand "B4" gives "EDDF,B4"; with no stand it gives just "EDDF".
    const std::string newLine = first.reservedStand.empty() ? first.code : first.code + "," + first.reservedStand;
    MyParkAirportsText text = lf_myParkAirportLines();
    if (text.state == MyParkAirportsText::State::Unreadable) {
        // The user's list stays as it is: only an absent file is created.
        const std::string message = fmt::format("{}, {} not saved", text.failure, newLine);
        gf_logMarked(message);
        gf_setStatusLine(message, false);
        return;
    }
    std::vector<std::string> lines;
    if (text.state == MyParkAirportsText::State::Read) {
        lines = std::move(text.lines);
        // any_of stops at the first matching line, so only that line is replaced.
        const bool updated = std::any_of(lines.begin(), lines.end(), [&](std::string& line) {
            return lf_updateMyParkAirportStand(first.code, newLine, line);
        });
        if (!updated) {
            lines.insert(lines.begin(), newLine);
            gf_logLine(fmt::format("{}:{} new entry", kMyParkAirportsName, newLine));
        }
    } else {
        lines.push_back(newLine);
        gf_logLine(fmt::format("{} created with {}", kMyParkAirportsName, newLine));
    }
    // Sorting places the new line among the others, and unique then drops lines that are exactly
    // equal, which sit next to each other after the sort.
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    if (!gf_writeStringVectorToFile(lines, myParkAirportsPath)) {
        const std::string message =
            fmt::format("{}: could not write {}", "gf_saveMyParkAirport", gf_pathToUtf8(myParkAirportsPath));
        gf_logMarked(message);
        gf_setStatusLine(message, false);
    }
}

void gf_saveMyParkAirport() {
    std::lock_guard lock(parkAirportsMutex);
    lf_saveMyParkAirportLocked();
}

std::optional<FirstParkAirport> gf_firstParkAirportIfCurrent() {
    std::lock_guard lock(parkAirportsMutex);
    const auto& s = parkAirportsState;
    if (s.list.empty() || s.current.code.empty() || s.list.front().code != s.current.code) return std::nullopt;
    return FirstParkAirport{s.list.front().code, s.list.front().reservedStand};
}

std::optional<FirstParkAirport> gf_currentParkAirportEntry() {
    std::lock_guard lock(parkAirportsMutex);
    const auto& s = parkAirportsState;
    if (s.current.code.empty()) return std::nullopt;
    const auto entry = std::find_if(s.list.begin(), s.list.end(),
                                    [&](const ParkAirport& a) { return a.code == s.current.code; });
    if (entry == s.list.end()) return std::nullopt;
    return FirstParkAirport{entry->code, entry->reservedStand};
}

bool gf_rememberUserStand(std::string_view stand) {
    std::lock_guard lock(parkAirportsMutex);
    auto& s = parkAirportsState;
    // Returns false and saves nothing for an empty stand, an empty list, no current airport, a
    // first entry of another airport, or an unchanged stand. A failed write is reported by the
    // save itself, not through the result.
    if (stand.empty() || s.list.empty() || s.current.code.empty()) return false;
    ParkAirport& first = s.list.front();
    if (first.code != s.current.code || first.reservedStand == stand) return false;
    first.reservedStand = std::string(stand);
    lf_saveMyParkAirportLocked();
    return true;
}

std::string gf_userReservedStand() {
    std::lock_guard lock(parkAirportsMutex);
    return parkAirportsState.reservedStandText;
}

void gf_setUserReservedStand(std::string stand) {
    std::lock_guard lock(parkAirportsMutex);
    parkAirportsState.reservedStandText = std::move(stand);
}

}  // namespace vorn
