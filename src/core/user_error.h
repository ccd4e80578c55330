#pragma once
// The exception for problems that the user has to fix.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace vorn {

// Message "{code}: {text}", or the text alone for code 99.
class UserErrorException : public std::runtime_error {
public:
    UserErrorException(int32_t code, const std::string& text)
        : std::runtime_error(code == 99 ? text : std::to_string(code) + ": " + text) {}
};

}  // namespace vorn
