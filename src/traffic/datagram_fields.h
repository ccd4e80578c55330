#pragma once
// Reading the fields of a traffic datagram: numbers that must be finite, the
// aircraft's number with an overflow check, and texts where "null" is none.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// A decimal number from the start of the field ("-", digits, fraction,
// exponent); text behind it is ignored. Empty for an empty field, one that
// does not begin with a number, and a value that is not finite.
std::optional<double> gf_readNumber(std::string_view field);
// Decimal digits from the start of the field, up to the first other
// character; empty without a digit or above 4294967295.
std::optional<uint32_t> gf_readHexid(std::string_view field);
// The field's text; empty for "null".
std::string lf_readStringField(std::string_view field);
// Splits at every comma into views of the text (k commas give k+1 fields).
void gf_splitFields(std::string_view text, std::vector<std::string_view>& fields);
// "{:.6f},{:.6f}".
std::string gf_latLonText(double lat, double lon);

}  // namespace vorn
