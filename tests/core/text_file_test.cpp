#include "core/text_file.h"

#include <gtest/gtest.h>

#include "core/log.h"
#include "core/panel/status_line.h"
#include "core/paths.h"
#include "support/files.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using test::freshDir;
using test::readFile;
using test::writeFile;

// UTF-16 bytes of a text of code units, with the order's byte-order mark.
std::string utf16Bytes(std::u16string_view units, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : units) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

std::string statusText() { return gf_statusLineView().text; }

TEST(DetectCharsetTest, TellsEncodingFromFirstBytes) {
    const fs::path dir = freshDir();
    // 1026 ASCII bytes and a two-byte letter whose second byte lies past the probe.
    const std::string cutLetter = std::string(kCharsetProbeBytes - 1, 'a') + "\xC3\xA9\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        int charset;
    };
    const Case cases[] = {
        {"empty", "", kCharsetUnknown},
        {"one byte", "a", kCharsetUnknown},
        {"two ASCII bytes", "ab", kCharsetUtf8},
        {"ASCII", "[fltsim.0]\r\ntitle=A320\r\n", kCharsetUtf8},
        {"UTF-8 without mark", "title=Z\xC3\xBCrich \xE2\x82\xAC\r\n", kCharsetUtf8},
        {"UTF-8 with mark", "\xEF\xBB\xBFtitle=x\r\n", kCharsetUtf8Bom},
        {"only a cut mark", "\xEF\xBB", kCharsetLegacy},
        {"UTF-16LE", utf16Bytes(u"title=x\r\n", false), kCharsetUtf16Le},
        {"UTF-16BE", utf16Bytes(u"title=x\r\n", true), kCharsetUtf16Be},
        {"Latin-1", "title=caf\xE9\r\n", kCharsetLegacy},
        {"stray continuation byte", "a\x80", kCharsetLegacy},
        {"letter cut by the probe", cutLetter, kCharsetLegacy},
    };
    for (const Case& c : cases) {
        const fs::path file = dir / "aircraft.cfg";
        writeFile(file, c.bytes);
        EXPECT_EQ(gf_detectCharset(file), c.charset) << c.name;
    }
    EXPECT_EQ(gf_detectCharset(dir), kCharsetUnknown);
}

TEST(DetectCharsetTest, UnopenableFileIsLogged) {
    const fs::path dir = freshDir();
    gf_openLog();
    EXPECT_EQ(gf_detectCharset(dir / "missing.cfg"), kCharsetUnknown);
    const std::string expected =
        "Cannot open file " + gf_pathToUtf8(dir / "missing.cfg") + " for character encoding. Win32 error: 2";
    EXPECT_NE(readFile("Log.txt").find(expected), std::string::npos) << expected;
}

TEST(ReadExtTextFileTest, GivesUtf8LinesOfEveryEncoding) {
    const fs::path dir = freshDir();
    const std::u16string text = u"title=Z\u00FCrich\r\n\r\natc_id=D-A\U0001F6EBX\r\nlast";
    struct Case {
        const char* name;
        std::string bytes;
        Lines lines;
    };
    const Case cases[] = {
        // UTF-16 lines keep the CR of their CR LF.
        {"UTF-16LE", utf16Bytes(text, false), {"title=Z\xC3\xBCrich\r", "\r", "atc_id=D-A\xF0\x9F\x9B\xAB" "X\r", "last"}},
        {"UTF-16BE LF", utf16Bytes(u"a\nb\n", true), {"a", "b"}},
        {"UTF-8 with mark", "\xEF\xBB\xBFtitle=Z\xC3\xBCrich\r\n\r\nlast\r\n", {"title=Z\xC3\xBCrich", "", "last"}},
        {"ASCII, Ctrl-Z ends it", "a\r\nb\x1A" "after\r\n", {"a", "b"}},
        {"lone CR stays", "a\rb\n", {"a\rb"}},
        {"CR CR LF keeps one CR, a last CR stays", "a\r\r\n\r\nb\r", {"a\r", "", "b\r"}},
        {"a file larger than a read", std::string(70000, 'x') + "\r\ny", {std::string(70000, 'x'), "y"}},
        {"Latin-1 unconverted", "caf\xE9\r\nx", {"caf\xE9", "x"}},
        {"letter cut by the probe", std::string(kCharsetProbeBytes - 1, 'a') + "\xC3\xA9\r\nb",
         {std::string(kCharsetProbeBytes - 1, 'a') + "\xC3\xA9", "b"}},
    };
    for (const Case& c : cases) {
        const fs::path file = dir / "aircraft.cfg";
        writeFile(file, c.bytes);
        Lines lines{"kept"};
        ASSERT_TRUE(gf_readExtTextFileToStringVector(file, lines)) << c.name;
        Lines expected{"kept"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(lines, expected) << c.name;
    }
}

TEST(ReadExtTextFileTest, FailuresAppendNothing) {
    const fs::path dir = freshDir();
    gf_clearErrorStatus();
    const Lines before{"kept"};
    Lines lines = before;

    writeFile(dir / "short.cfg", "a");
    EXPECT_FALSE(gf_readExtTextFileToStringVector(dir / "short.cfg", lines));
    EXPECT_FALSE(gf_readExtTextFileToStringVector(dir / "missing.cfg", lines));
    EXPECT_FALSE(lf_readTextWithCharset(kCharsetUtf8, dir / "missing.cfg", lines));
    EXPECT_EQ(lines, before);

    // A lone surrogate in the second line: no line at all, and a message.
    writeFile(dir / "bad.cfg", utf16Bytes(u"good\r\nbad \xD800 here\r\n", false));
    EXPECT_FALSE(gf_readExtTextFileToStringVector(dir / "bad.cfg", lines));
    EXPECT_EQ(lines, before);
    EXPECT_EQ(statusText(), "conversion from error from utf16 to utf8, code: 1113");

    writeFile(dir / "ok.cfg", "x\r\n");
    EXPECT_FALSE(lf_readTextWithCharset(7, dir / "ok.cfg", lines));
    EXPECT_EQ(lines, before);
    EXPECT_EQ(statusText(),
              "conversion from error from utf16 to utf8: file " + gf_pathToUtf8(dir / "ok.cfg") + " has unknown charset: 7");
    gf_clearStatusLine();
}

TEST(ReadTextFileTest, ReadsNarrowLinesWithoutDetection) {
    const fs::path dir = freshDir();
    writeFile(dir / "my_park_airports.txt", "\xEF\xBB\xBF" "EDDF\r\nEDDM 12\rA\n\nLOWW\x1A" "gone\r\n");
    const Lines expected{"\xEF\xBB\xBF" "EDDF", "EDDM 12\rA", "", "LOWW"};
    EXPECT_EQ(gf_readTextFileToStringVector(dir / "my_park_airports.txt", 16), expected);

    TextFile file{dir / "missing.txt", {"old"}};
    EXPECT_TRUE(gf_readTextFileToStringVector(file, 8).empty());
    EXPECT_TRUE(file.lines.empty());
    EXPECT_GE(file.lines.capacity(), 8u);
}

TEST(WriteTextFileTest, WritesCrLfLinesAndReplacesTheFile) {
    const fs::path dir = freshDir();
    const fs::path file = dir / "OfflineRegcodes.txt";
    writeFile(file, "an older and much longer content\r\n\r\n\r\n");
    const Lines lines{"Processing file", "", "D-AIUA Z\xC3\xBCrich"};
    ASSERT_TRUE(gf_writeStringVectorToFile(lines, file));
    EXPECT_EQ(readFile(file), "Processing file\r\n\r\nD-AIUA Z\xC3\xBCrich\r\n");
    EXPECT_EQ(gf_readTextFileToStringVector(file, 0), lines);

    ASSERT_TRUE(gf_writeTextFile("EDDF.xml", dir / "EDDF.txt"));
    EXPECT_EQ(readFile(dir / "EDDF.txt"), "EDDF.xml\r\n");
    ASSERT_TRUE(gf_writeStringVectorToFile({}, file));
    EXPECT_EQ(readFile(file), "");

    EXPECT_FALSE(gf_writeTextFile("x", dir / "no folder" / "x.txt"));
    EXPECT_FALSE(fs::exists(dir / "no folder"));
    // Nothing but the two files: no temporary left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace vorn
