/*
 * Checks the [fltsim.N] numbers of a whole file and cuts its lines into sections that go, one by
 * one, to lf_procesFltSimSection. The check runs over every line before any section is cut, so one
 * unreadable number rejects the whole file. lf_cutFltSimSections reuses one line buffer, clearing
 * it after each hand-on.
 */
#include "aircraft/cfg_sections.h"

#include <charconv>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "aircraft/cfg_keys.h"
#include "aircraft/fltsim_section.h"
#include "aircraft/scan_reports.h"
#include "core/log.h"
#include "core/paths.h"

namespace vorn {

namespace {

// Room for the lines of one section.
constexpr std::size_t kSectionLinesReserve = 48;
// Other section headers ([General]) begin within this many characters.
constexpr std::size_t kHeaderBracketPositions = 6;

// An optional '-' and the digits up to the first other character, as a
// 32-bit signed number; none without digits or beyond 32 bits.
std::optional<int32_t> lf_parseInt32(std::string_view text) {
    int32_t number = 0;
    // from_chars stops at the first non-digit and reports result_out_of_range past 32 bits, e.g.
    // "99999999999", giving none.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc()) return std::nullopt;
    return number;
}

}  // namespace

bool lf_readFltSimSections(const std::vector<std::string>& lines, const std::filesystem::path& path) {
    std::vector<int32_t> numbers;
    for (const std::string& line : lines) {
        const std::string text = lf_readFltsimNumber(line);
        if (text.empty()) continue;
        const std::optional<int32_t> number = lf_parseInt32(text);
        if (!number) {
            // The whole line, not just its digits, goes to the log.
            gf_logMarked(fmt::format("fltsim num {} incorrect", line));
            return false;
        }
        numbers.push_back(*number);
    }
    if (numbers.empty()) {
        lf_reportNoFltsimSection(gf_pathToUtf8(path));
        return true;
    }
    for (const int32_t number : numbers) {
        // The unsigned cast turns a negative number, e.g. -1 into 4294967295, into one above the
        // limit, so one compare covers both ends.
        if (static_cast<uint32_t>(number) > kMaxFltsimNumber) {
            lf_reportInvalidCfgFile(fmt::format("{} contains a [fltsim.x] section with a number < 0 or > {}",
                                                gf_pathToUtf8(path), kMaxFltsimNumber));
            return false;
        }
    }
    return true;
}

void lf_cutFltSimSections(const std::vector<std::string>& lines, bool anyBracketEnds,
                          const std::function<void(std::vector<std::string>& section)>& handOn) {
    std::vector<std::string> section;
    section.reserve(kSectionLinesReserve);
    bool inside = false;
    const auto handOnSection = [&] {
        if (!section.empty()) handOn(section);
        section.clear();
    };
    for (const std::string& line : lines) {
        // Any header line, malformed ones included, closes the running section and opens a new
        // one, even straight after another header.
        if (!lf_readFltsimNumber(line).empty()) {
            handOnSection();
            inside = true;
            section.push_back(line);
            continue;
        }
        const std::size_t bracket = line.find('[');
        // Example: "[General]" ends a section, its '[' at 0; "title=A [B]" does not unless
        // anyBracketEnds; "//[fltsim.1]" is no header, but its '[' at 2 ends the section.
        if (bracket != std::string::npos && (anyBracketEnds || bracket < kHeaderBracketPositions)) {
            if (inside) handOnSection();
            inside = false;
            continue;
        }
        // Lines before the first header, or after an ending line until the next header, are
        // dropped.
        if (inside) section.push_back(line);
    }
    // The last section has no ending line and is handed on here.
    if (inside) handOnSection();
}

std::vector<LiveryData> lf_splitFltSimSections(int32_t folderIndex, const std::vector<std::string>& lines,
                                               const std::string& type, const std::filesystem::path& path,
                                               const std::filesystem::path& folder) {
    std::vector<LiveryData> result;
    // The section is handed on non-const, so the processing may trim it before the cutter clears
    // it.
    lf_cutFltSimSections(lines, false, [&](std::vector<std::string>& section) {
        for (LiveryData& livery : lf_procesFltSimSection(folderIndex, section, type, path, folder))
            result.push_back(std::move(livery));
    });
    return result;
}

}  // namespace vorn
