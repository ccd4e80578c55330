#pragma once
// Splitting, trimming and comparing texts, with the same exact rules
// everywhere. White space is blank, tab, line feed and carriage return.
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

inline constexpr std::string_view kWhiteSpace = " \t\n\r";

// The text without white space at either end.
std::string gf_trim(std::string_view text);

// The trimmed fields between delimiters: an empty field is an empty entry, a
// delimiter at the end gives an empty last field, the empty text no field.
std::vector<std::string> gf_splitTrim(std::string_view text, char delimiter);
std::vector<std::string> gf_splitByComma(std::string_view text);

// The trimmed comma-separated fields, without repeats.
std::set<std::string> gf_commaTokensToSet(std::string_view text);
// The same as a list sorted byte-wise ascending (replaces the list's content).
void gf_commaTokensToSet(std::string_view text, std::vector<std::string>& sortedTokens);

// When the text holds any white space: its comma-separated fields, trimmed
// and joined again with ","; otherwise it is left as it is.
void gf_splitLineTrim(std::string& text);

// True when a equals b upper-cased byte by byte.
bool gf_equalsUpper(std::string_view a, std::string_view b);
// The text with the ASCII letters a to z upper-cased (other bytes as they are).
std::string gf_upperAscii(std::string_view text);

// True when b is a followed by one "*" (the callsign of a static parked aircraft).
bool gf_compareStrings(std::string_view a, std::string_view b);

}  // namespace vorn
