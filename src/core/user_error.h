#pragma once
// The exception for problems the user has to fix (a missing folder, a wrong
// setting, a scan that found nothing). Its message is "{code}: {text}", or the
// text alone for code 99; the code is not kept apart from the message.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vorn {

class UserErrorException : public std::runtime_error {
public:
    // The code whose message is the text alone.
    static constexpr int32_t kTextOnlyCode = 99;

    UserErrorException(int32_t code, std::string_view text);
};

}  // namespace vorn
