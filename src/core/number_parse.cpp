#include "core/number_parse.h"

#include <charconv>
#include <stdexcept>
#include <system_error>

namespace vorn {

namespace {
constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";
}  // namespace

double gf_textToDouble(std::string_view text) {
    const size_t start = text.find_first_not_of(kWhiteSpace);
    if (start == std::string_view::npos) throw std::invalid_argument("invalid stod argument");
    text.remove_prefix(start);
    // from_chars takes a minus sign but no plus sign.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) throw std::out_of_range("stod argument out of range");
    if (error != std::errc{}) throw std::invalid_argument("invalid stod argument");
    return value;
}

}  // namespace vorn
