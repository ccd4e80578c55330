/*
 * Converts between UTF-8 and UTF-16 in one strict decoder template and one encoder template, which
 * the wstring and u16string entry points share. Each first checks that the input length fits an
 * int, then builds the output and throws on the first invalid sequence through throwInvalid, so
 * nothing half-converted is returned. An input that is too long throws std::overflow_error instead
 * of the conversion exception.
 */
#include "core/utf.h"

#include <climits>

namespace vorn {

namespace {

using win32::Utf8ConversionException;

// Only the message depends on the direction; both directions carry error code 1113.
[[noreturn]] void throwInvalid(Utf8ConversionException::ConversionType type) {
    throw Utf8ConversionException(type == Utf8ConversionException::ConversionType::FromUtf8ToUtf16
                                      ? "Invalid UTF-8 sequence found in input string."
                                      : "Invalid UTF-16 sequence found in input string.",
                                  kErrorNoUnicodeTranslation, type);
}

void checkLength(size_t size) {
    if (size > static_cast<size_t>(INT_MAX))
        throw std::overflow_error("Input string too long: size_t-length doesn't fit into int.");
}

// Decodes strictly: no overlong forms, no encoded surrogates, nothing above U+10FFFF.
template <typename Out>
Out decodeUtf8(std::string_view in) {
    checkLength(in.size());
    Out out;
    // A UTF-8 sequence of 1 to 4 bytes gives 1 or 2 units, so the output never needs more units
    // than the input has bytes.
    out.reserve(in.size());
    constexpr auto kType = Utf8ConversionException::ConversionType::FromUtf8ToUtf16;
    size_t i = 0;
    while (i < in.size()) {
        const auto b0 = static_cast<unsigned char>(in[i]);
        uint32_t cp;
        size_t len;
        if (b0 < 0x80) {
            out.push_back(static_cast<typename Out::value_type>(b0));
            ++i;
            continue;
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
            cp = b0 & 0x1F;
            len = 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            cp = b0 & 0x0F;
            len = 3;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            cp = b0 & 0x07;
            len = 4;
        } else {
            throwInvalid(kType);
        }
        // A sequence cut off at the end of the input throws here instead of reading beyond it.
        if (in.size() - i < len) throwInvalid(kType);
        for (size_t k = 1; k < len; ++k) {
            const auto b = static_cast<unsigned char>(in[i + k]);
            if ((b & 0xC0) != 0x80) throwInvalid(kType);
            cp = (cp << 6) | (b & 0x3F);
        }
        // For example, E0 80 80 decodes to 0 (below 0x800, so overlong) and F4 90 80 80 decodes to
        // 0x110000 (above U+10FFFF); both throw.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            throwInvalid(kType);
        // U+1F600 becomes 0xF600 after the subtraction, giving the units D83D (0xD800 + 0x3D) and
        // DE00 (0xDC00 + 0x200).
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<typename Out::value_type>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<typename Out::value_type>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<typename Out::value_type>(cp));
        }
        i += len;
    }
    return out;
}

template <typename In>
std::string encodeUtf8(In in) {
    checkLength(in.size());
    std::string out;
    // Each unit gives at least one byte, so the input size is only a lower bound for the output.
    out.reserve(in.size());
    constexpr auto kType = Utf8ConversionException::ConversionType::FromUtf16ToUtf8;
    // A wider wchar_t (native builds) still holds UTF-16 units: anything above
    // 0xFFFF is no unit.
    const auto unitAt = [&](size_t i) {
        const auto unit = static_cast<uint32_t>(in[i]);
        if (unit > 0xFFFF) throwInvalid(kType);
        return unit;
    };
    for (size_t i = 0; i < in.size(); ++i) {
        uint32_t cp = unitAt(i);
        // A high surrogate needs a low one right after it, and a lone low surrogate throws. The
        // ++i below consumes the pair.
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 >= in.size()) throwInvalid(kType);
            const uint32_t low = unitAt(i + 1);
            if (low < 0xDC00 || low > 0xDFFF) throwInvalid(kType);
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            throwInvalid(kType);
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace

std::wstring gf_utf8ToUtf16(std::string_view utf8) {
    // On native builds wchar_t is wider, but it holds UTF-16 units here too, so
    // both builds produce the same sequence.
    return decodeUtf8<std::wstring>(utf8);
}

std::string gf_utf16ToUtf8(std::wstring_view utf16) { return encodeUtf8(utf16); }
std::u16string gf_utf8ToU16(std::string_view utf8) { return decodeUtf8<std::u16string>(utf8); }
std::string gf_u16ToUtf8(std::u16string_view utf16) { return encodeUtf8(utf16); }

}  // namespace vorn
