/*
 * Builds the exception's message once, at construction: the code and the text joined by ": ", or
 * the text alone for the text-only code.
 */
#include "core/user_error.h"

#include <fmt/format.h>

namespace vorn {

namespace {
std::string lf_userErrorMessage(int32_t code, std::string_view text) {
    if (code == UserErrorException::kTextOnlyCode) return std::string(text);
    return fmt::format("{}: {}", code, text);
}
}  // namespace

UserErrorException::UserErrorException(int32_t code, std::string_view text)
    : std::runtime_error(lf_userErrorMessage(code, text)) {}

}  // namespace vorn
