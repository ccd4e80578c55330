/*
 * Parses the comma-separated fields of a traffic datagram. gf_splitFields yields views into the
 * caller's text, so the text must outlive them; each reader turns one view into a number, an id or
 * a text, and the numeric readers return empty on unusable input.
 */
#include "traffic/datagram_fields.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace vorn {

std::optional<double> gf_readNumber(std::string_view field) {
    double value = 0.0;
    // from_chars reads only a prefix: "12.5kt" gives 12.5, and "inf" parses but is then rejected
    // as not finite.
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc{} || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<uint32_t> gf_readHexid(std::string_view field) {
    uint64_t value = 0;
    size_t digits = 0;
    for (char c : field) {
        if (c < '0' || c > '9') break;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // Checked after each digit so the 64-bit value cannot overflow: "4294967296" gives empty.
        if (value > UINT32_MAX) return std::nullopt;
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    return static_cast<uint32_t>(value);
}

std::string lf_readStringField(std::string_view field) {
    if (field == "null") return {};
    return std::string(field);
}

// Appends to fields without clearing; an empty text gives one empty field and ",," gives three.
void gf_splitFields(std::string_view text, std::vector<std::string_view>& fields) {
    const char* const data = text.data();
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (data[i] != ',') continue;
        fields.emplace_back(data + start, i - start);
        start = i + 1;
    }
    fields.emplace_back(data + start, text.size() - start);
}

std::string gf_latLonText(double lat, double lon) { return fmt::format("{:.6f},{:.6f}", lat, lon); }

}  // namespace vorn
