#include "core/utf.h"

#include <gtest/gtest.h>

#include "core/paths.h"

namespace vorn {
namespace {

using win32::Utf8ConversionException;
using Direction = Utf8ConversionException::ConversionType;

TEST(UtfTest, RoundTrips) {
    // ASCII, two-, three- and four-byte forms, the highest code point.
    const std::string texts[] = {"", "EDDF gate A12", "J\xC3\xB6rg \xC3\x9C", "\xE2\x82\xAC 5\xE2\x80\xAF", "\xF0\x9F\x9B\xAB",
                                 "\xF4\x8F\xBF\xBF"};
    for (const std::string& text : texts) {
        EXPECT_EQ(gf_utf16ToUtf8(gf_utf8ToUtf16(text)), text);
        EXPECT_EQ(gf_u16ToUtf8(gf_utf8ToU16(text)), text);
    }
    EXPECT_EQ(gf_utf8ToU16("\xC3\xA9\xF0\x9F\x9B\xAB"), (std::u16string{0x00E9, 0xD83D, 0xDEEB}));
    EXPECT_EQ(gf_utf8ToUtf16("\xC3\xA9"), std::wstring(1, static_cast<wchar_t>(0x00E9)));
}

TEST(UtfTest, InvalidUtf8ThrowsCode1113) {
    const std::string invalid[] = {
        "\x80",              // lone continuation byte
        "a\xC3",             // sequence cut short
        "\xC0\xAF",          // overlong form
        "\xE0\x80\xAF",      // overlong three-byte form
        "\xED\xA0\x80",      // encoded surrogate
        "\xF4\x90\x80\x80",  // above U+10FFFF
        "\xC3\x28",          // bad continuation byte
        "\xFF",
    };
    for (const std::string& text : invalid) {
        try {
            gf_utf8ToUtf16(text);
            ADD_FAILURE() << "no error for " << testing::PrintToString(text);
        } catch (const Utf8ConversionException& e) {
            EXPECT_EQ(e.errorCode(), 1113u);
            EXPECT_EQ(e.direction(), Direction::FromUtf8ToUtf16);
            EXPECT_STREQ(e.what(), "Invalid UTF-8 sequence found in input string.");
        }
    }
}

TEST(UtfTest, LoneSurrogatesThrowCode1113) {
    const std::u16string invalid[] = {{0xD800}, {u'a', 0xDC00}, {0xD83D, u'x'}, {0xDEEB, 0xD83D}};
    for (const std::u16string& text : invalid) {
        try {
            gf_u16ToUtf8(text);
            ADD_FAILURE() << "no error";
        } catch (const Utf8ConversionException& e) {
            EXPECT_EQ(e.errorCode(), 1113u);
            EXPECT_EQ(e.direction(), Direction::FromUtf16ToUtf8);
            EXPECT_STREQ(e.what(), "Invalid UTF-16 sequence found in input string.");
        }
        EXPECT_THROW(gf_utf16ToUtf8(std::wstring(text.begin(), text.end())), Utf8ConversionException);
    }
    // Where wchar_t is wider than 16 bits it still holds UTF-16 units only.
    if constexpr (sizeof(wchar_t) > 2) {
        EXPECT_THROW(gf_utf16ToUtf8(std::wstring(1, static_cast<wchar_t>(0x1F6EB))), Utf8ConversionException);
    }
}

TEST(UtfTest, PathsKeepEveryLetter) {
    const std::string name = "C\xC3\xA9line \xE5\x8C\x97\xE4\xBA\xAC/\xF0\x9F\x9B\xAB.txt";
    EXPECT_EQ(gf_pathToUtf8(gf_pathFromUtf8(name)), name);
    EXPECT_EQ(gf_pathFromUtf8(name).filename(), gf_pathFromUtf8("\xF0\x9F\x9B\xAB.txt"));
}

}  // namespace
}  // namespace vorn
