/*
 * Matches single aircraft.cfg lines by hand, scanning each line once from its ends instead of
 * running a regular expression. Every key reader goes through lf_matchKeyValue, which skips
 * leading blanks, compares the key with ASCII-only case folding, demands '=' and trims the value.
 * The header readers work the same way on "[fltsim." and its digits. Returned views point into the
 * caller's line and stay valid only as long as that line.
 */
#include "aircraft/cfg_keys.h"

#include "core/text_split.h"

namespace vorn {

namespace {

// The number a malformed header opens its section with.
constexpr std::string_view kMalformedHeaderNumber = "10000";

// Only 'A' to 'Z' fold; every other byte, UTF-8 bytes included, compares exactly.
char lf_lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the text at position starts with the word, ignoring case.
bool lf_startsWithIgnoringCase(std::string_view text, std::size_t position, std::string_view word) {
    // substr clamps at the text end, so a shorter remainder has the wrong size and fails; position
    // must not pass text.size().
    return lf_equalIgnoringCase(text.substr(position, word.size()), word);
}

std::size_t lf_skipSpace(std::string_view text, std::size_t position) {
    while (position < text.size() && lf_isPatternSpace(text[position])) ++position;
    return position;
}

// On no match out is left untouched.
bool lf_readInto(std::string_view line, std::string_view key, std::string& out) {
    const std::string_view value = lf_matchKeyValue(line, key);
    if (value.empty()) return false;
    out.assign(value);
    return true;
}

}  // namespace

bool lf_equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lf_lowerAscii(a[i]) != lf_lowerAscii(b[i])) return false;
    return true;
}

void lf_upperAscii(std::string& text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

// Example with key "title": "  Title = Boeing 737 \r" skips to 2, matches "Title", skips to '=' at
// 8, starts the value at 10 and trims the blank and '\r' from the end, giving "Boeing 737";
// "titlex=1" fails because 'x' stands where '=' must.
std::string_view lf_matchKeyValue(std::string_view line, std::string_view key) {
    std::size_t position = lf_skipSpace(line, 0);
    if (!lf_startsWithIgnoringCase(line, position, key)) return {};
    position = lf_skipSpace(line, position + key.size());
    if (position == line.size() || line[position] != '=') return {};
    const std::size_t first = lf_skipSpace(line, position + 1);
    std::size_t end = line.size();
    while (end > first && lf_isPatternSpace(line[end - 1])) --end;
    // A value of only blanks is no match, as (.*\S) needs one non-blank.
    if (end == first) return {};
    const std::string_view value = line.substr(first, end - first);
    // '.' of the pattern takes no line end.
    if (value.find_first_of("\n\r") != std::string_view::npos) return {};
    return value;
}

bool lf_readTitle(std::string_view line, std::string& title) { return lf_readInto(line, "title", title); }
bool lf_readSim(std::string_view line, std::string& sim) { return lf_readInto(line, "sim", sim); }
bool lf_readModel(std::string_view line, std::string& model) { return lf_readInto(line, "model", model); }
bool lf_readTexture(std::string_view line, std::string& texture) { return lf_readInto(line, "texture", texture); }
bool lf_readAtcId(std::string_view line, std::string& atcId) { return lf_readInto(line, "atc_id", atcId); }

bool lf_readAtcParkingTypes(std::string_view line, std::string& parkingTypes) {
    return lf_readInto(line, "atc_parking_types", parkingTypes);
}

// Example: "SWA , AAL" gives "SWA"; ", AAL" gives an empty code yet answers true.
bool lf_readAtcParkingCodes(std::string_view line, std::string& firstCode) {
    const std::string_view value = lf_matchKeyValue(line, "atc_parking_codes");
    if (value.empty()) return false;
    firstCode = gf_trim(value.substr(0, value.find(',')));
    return true;
}

std::string lf_readAtcModel(std::string_view line) { return std::string(lf_matchKeyValue(line, "atc_model")); }

std::string_view lf_matchFltsimHeader(std::string_view line) {
    std::size_t position = lf_skipSpace(line, 0);
    if (!lf_startsWithIgnoringCase(line, position, "[fltsim.")) return {};
    // 8 is the length of "[fltsim.".
    const std::size_t first = position + 8;
    position = first;
    while (position < line.size() && line[position] >= '0' && line[position] <= '9') ++position;
    if (position == first || position == line.size() || line[position] != ']') return {};
    // Example: "[FLTSIM.12] " gives "12"; "[fltsim.1] ; x" fails here.
    if (lf_skipSpace(line, position + 1) != line.size()) return {};
    return line.substr(first, position - first);
}

std::string lf_readFltsimNumber(std::string_view line) {
    // The "//" test looks at the very first characters, before any blanks are skipped.
    if (line.starts_with("//")) return {};
    if (const std::string_view digits = lf_matchFltsimHeader(line); !digits.empty()) return std::string(digits);
    // So "[fltsim.1] ; x" or "[fltsim.a]" give "10000", which still passes the 0..10000 range
    // check of the sections.
    if (line.find("[fltsim.") != std::string_view::npos || line.find("[FLTSIM.") != std::string_view::npos)
        return std::string(kMalformedHeaderNumber);
    return {};
}

// atc_id with a blank before '=' does not count here.
bool lf_hasAtcIdKey(std::string_view line) { return line.find("atc_id=") != std::string_view::npos; }
bool lf_hasAtcParkingTypesKey(std::string_view line) {
    return line.find("atc_parking_types") != std::string_view::npos;
}
bool lf_hasAtcParkingCodesKey(std::string_view line) {
    return line.find("atc_parking_codes") != std::string_view::npos;
}

}  // namespace vorn
