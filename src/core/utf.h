#pragma once
// Strict UTF-8 <-> UTF-16 conversions. Invalid input never converts partly:
// it throws win32::Utf8ConversionException with error code 1113
// (ERROR_NO_UNICODE_TRANSLATION), as the Windows conversions do.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace win32 {

class Utf8ConversionException : public std::runtime_error {
public:
    enum class ConversionType : uint32_t { FromUtf8ToUtf16 = 0, FromUtf16ToUtf8 = 1 };

    Utf8ConversionException(const std::string& message, uint32_t errorCode, ConversionType type)
        : std::runtime_error(message), errorCode_(errorCode), type_(type) {}

    uint32_t errorCode() const noexcept { return errorCode_; }
    ConversionType direction() const noexcept { return type_; }

private:
    uint32_t errorCode_;
    ConversionType type_;
};

}  // namespace win32

namespace vorn {

// No mapping for the Unicode character in the target code page.
inline constexpr uint32_t kErrorNoUnicodeTranslation = 1113;

std::wstring gf_utf8ToUtf16(std::string_view utf8);
std::string gf_utf16ToUtf8(std::wstring_view utf16);
// The same for UTF-16 held in char16_t (portable code that reads UTF-16 files).
std::u16string gf_utf8ToU16(std::string_view utf8);
std::string gf_u16ToUtf8(std::u16string_view utf16);

}  // namespace vorn
