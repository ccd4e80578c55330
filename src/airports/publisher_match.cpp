/*
 * Text tests for recognising a publisher's airports: a substring test that ignores ASCII letter
 * case, and a test that an entry starts with an airport identifier, which also reads the number
 * after it into the caller's count and logs a bad number instead of failing.
 */
#include "airports/publisher_match.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include <fmt/format.h>

#include "core/log.h"

namespace vorn {

namespace {

// Where the archived stand count starts in an entry of a publisher's list.
constexpr size_t kStandCountOffset = 4;

// Lowers ASCII letters only; every other byte, including non-ASCII ones, is compared as it is.
char lf_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool gf_containsNoCase(std::string_view text, std::string_view part) {
    const auto found = std::search(text.begin(), text.end(), part.begin(), part.end(),
                                   [](char a, char b) { return lf_lower(a) == lf_lower(b); });
    // An empty part makes std::search return text.begin(), which equals text.end() when the text
    // is empty, so the empty part is answered first.
    return part.empty() || found != text.end();
}

bool lf_matchIdentWithCount(std::string_view publisher, std::string_view identifier, int32_t& count,
                            std::string_view entry) {
    if (entry.substr(0, identifier.size()) != identifier) return false;
    // Example: identifier "EDDF" and entry "EDDF 42x" give " 42x" from offset 4; the whitespace
    // goes, and from_chars reads 42 and ignores the trailing x.
    std::string_view number = entry.size() > kStandCountOffset ? entry.substr(kStandCountOffset) : std::string_view{};
    const size_t start = number.find_first_not_of(" \t\n\v\f\r");
    number.remove_prefix(start == std::string_view::npos ? number.size() : start);
    // std::from_chars rejects a leading plus, so one is dropped; "+-5" keeps its plus and then
    // fails to parse.
    if (number.size() > 1 && number.front() == '+' && number[1] != '-') number.remove_prefix(1);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc{}) {
        gf_logMarked(fmt::format("{} {} {} {}", publisher, identifier, entry, "invalid number"));
        return true;
    }
    count = value;
    return true;
}

}  // namespace vorn
