/*
 * Reads a VersionData from text, trying the dotted form of three numbers first and JSON second.
 * Each number is stored as soon as it converts, so an exception half-way leaves the earlier fields
 * set; the exception is logged and not rethrown. gf_versionToString writes the numbers back with
 * dots.
 */
#include "core/version.h"

#include <charconv>
#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/log.h"

namespace vorn {

namespace {

// Longer texts are never a version of three numbers; they go to the JSON reading.
constexpr size_t kMaxDottedVersionLength = 64;

// The views point into the text given to the constructor and are used only while it is parsed.
struct DottedVersion {
    std::string_view major;
    std::string_view minor;
    std::string_view patch;
};

bool lf_isDigit(char c) { return c >= '0' && c <= '9'; }
// One separator: any single character but a line end.
bool lf_isSeparator(char c) { return c != '\n' && c != '\r'; }

// The count of digits from `from` on; it is 0 at the end of the text or at a non-digit.
size_t lf_digitRun(std::string_view text, size_t from) {
    size_t end = from;
    while (end < text.size() && lf_isDigit(text[end])) ++end;
    return end - from;
}

// Digits, one separator, digits, one separator, digits, covering the whole
// text. Where several splits fit, the longest first group wins, then the
// longest second one (so "12345" gives 1, 3, 5).
std::optional<DottedVersion> lf_matchDotted(std::string_view text) {
    if (text.size() > kMaxDottedVersionLength) return std::nullopt;
    const size_t run1 = lf_digitRun(text, 0);
    // A text that does not begin with a digit makes run1 0, so the loop does not run and the text
    // goes on to the JSON reading.
    for (size_t len1 = run1; len1 >= 1; --len1) {
        const size_t sep1 = len1;
        // Because any character but a line end separates, a digit can be taken as the separator
        // when a shorter first group is tried.
        if (sep1 >= text.size() || !lf_isSeparator(text[sep1])) continue;
        const size_t start2 = sep1 + 1;
        const size_t run2 = lf_digitRun(text, start2);
        for (size_t len2 = run2; len2 >= 1; --len2) {
            const size_t sep2 = start2 + len2;
            if (sep2 >= text.size() || !lf_isSeparator(text[sep2])) continue;
            const size_t start3 = sep2 + 1;
            const size_t len3 = lf_digitRun(text, start3);
            // The third group takes the whole digit run, so trailing non-digits make this split
            // fail.
            if (len3 >= 1 && start3 + len3 == text.size())
                return DottedVersion{text.substr(0, len1), text.substr(start2, len2), text.substr(start3, len3)};
        }
    }
    return std::nullopt;
}

int32_t lf_toNumber(std::string_view digits) {
    int32_t number = 0;
    // A group too large for int32, as in "99999999999.0.0", fails here; the constructor logs the
    // exception and major stays 0.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size())
        throw std::runtime_error("parse error in version string");
    return number;
}

int32_t lf_jsonNumber(const nlohmann::json& member) {
    // nlohmann::json keeps non-negative integers as unsigned, so both branches are needed. Floats,
    // strings and other types throw.
    if (member.is_number_unsigned()) {
        const auto n = member.get<uint64_t>();
        if (n <= static_cast<uint64_t>(INT32_MAX)) return static_cast<int32_t>(n);
    } else if (member.is_number_integer()) {
        const auto n = member.get<int64_t>();
        if (n >= INT32_MIN && n <= INT32_MAX) return static_cast<int32_t>(n);
    }
    throw std::runtime_error("parse error in version string");
}

}  // namespace

VersionData::VersionData(std::string_view text) {
    // Empty text stays 0.0.0 without a log line.
    if (text.empty()) return;
    try {
        if (const auto dotted = lf_matchDotted(text)) {
            major = lf_toNumber(dotted->major);
            minor = lf_toNumber(dotted->minor);
            patch = lf_toNumber(dotted->patch);
            return;
        }
        const nlohmann::json json = nlohmann::json::parse(text);
        // JSON that is not an object, such as "5", gives 0.0.0 without a log line.
        if (!json.is_object()) return;
        if (json.contains("major")) major = lf_jsonNumber(json.at("major"));
        if (json.contains("minor")) minor = lf_jsonNumber(json.at("minor"));
        if (json.contains("patch")) patch = lf_jsonNumber(json.at("patch"));
    } catch (const std::exception& e) {
        // JSON parse errors also end here, since they derive from std::exception.
        gf_logLine(fmt::format("{} exception: {}", "VersionData", e.what()));
    }
}

std::string gf_versionToString(const VersionData& version) {
    return fmt::format("{}.{}.{}", version.major, version.minor, version.patch);
}

}  // namespace vorn
