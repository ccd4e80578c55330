#pragma once
// Numbers read from data files, the same on every machine whatever its locale.
#include <string_view>

namespace vorn {

// The decimal number at the start of the text, after leading white space (as
// std::stod reads it, but never through the C locale and without hexadecimal
// forms): an optional sign, digits with an optional point and exponent, or
// "inf"/"infinity"/"nan". Text after the number is ignored.
// Throws std::invalid_argument("invalid stod argument") when no number starts
// there, std::out_of_range("stod argument out of range") when it does not fit
// a double.
double gf_textToDouble(std::string_view text);

}  // namespace vorn
