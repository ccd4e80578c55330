#pragma once
// The lines of an aircraft.cfg file that the liveries scan reads: the
// [fltsim.N] section headers and a handful of keys.
//
// Each key reader answers exactly as a full match of the line against the
// ECMAScript pattern "\s*(key)\s*=\s*(.*\S)\s*", ignoring case, whose value is
// capture group 2; the header reader as "\s*(\[fltsim\.)(\d+)\]\s*". They are
// written by hand: std::regex recurses once per character and overflows a
// thread's stack on a line of a few thousand characters.
#include <string>
#include <string_view>

namespace vorn {

// \s of the patterns: blank, tab, line feed, vertical tab, form feed, carriage return.
constexpr bool lf_isPatternSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// \w of the patterns: ASCII letters, digits and '_'.
constexpr bool lf_isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
// Equal texts when ASCII letters are compared ignoring case, as the patterns do.
bool lf_equalIgnoringCase(std::string_view a, std::string_view b);
// Upper-cases the ASCII letters of the text.
void lf_upperAscii(std::string& text);

// The value of a "key = value" line: from the first non-blank character after
// '=' to the last non-blank character of the line, when the line is blanks,
// the key in any case, blanks, '=', the value and blanks, and the value holds
// no line feed or carriage return. Empty when the line is no such line.
std::string_view lf_matchKeyValue(std::string_view line, std::string_view key);

// Readers that answer true and set their output only for a value.
bool lf_readTitle(std::string_view line, std::string& title);
bool lf_readSim(std::string_view line, std::string& sim);
bool lf_readModel(std::string_view line, std::string& model);
bool lf_readTexture(std::string_view line, std::string& texture);
bool lf_readAtcId(std::string_view line, std::string& atcId);
bool lf_readAtcParkingTypes(std::string_view line, std::string& parkingTypes);
// The first of the value's comma-separated fields, trimmed (may be empty).
bool lf_readAtcParkingCodes(std::string_view line, std::string& firstCode);
// The value, or an empty text.
std::string lf_readAtcModel(std::string_view line);

// The digits of a well-formed header line "[fltsim.N]" (any case, blanks
// around it); empty for any other line.
std::string_view lf_matchFltsimHeader(std::string_view line);
// The section number text of a line: empty for a line beginning with "//";
// the digits of a well-formed header; "10000" for any other line holding
// "[fltsim." or "[FLTSIM."; else empty.
std::string lf_readFltsimNumber(std::string_view line);

// The duplicate-key tests: case-sensitive substrings anywhere in the line.
bool lf_hasAtcIdKey(std::string_view line);
bool lf_hasAtcParkingTypesKey(std::string_view line);
bool lf_hasAtcParkingCodesKey(std::string_view line);

}  // namespace vorn
