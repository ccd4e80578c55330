#pragma once
// Text files. The simulator's configuration files come in whatever encoding
// their authors saved them in; they are read through gf_readExtTextFileToStringVector,
// which tells the encoding from the first bytes and gives UTF-8 lines. The
// program's own text files are plain narrow text, read and written without
// detection.
//
// Narrow text is read the same way on every build: the bytes up to the first
// Ctrl-Z, with CR LF turned into LF, split at LF. Lines are written with CR LF.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// The encodings gf_detectCharset tells apart.
enum Charset : int {
    kCharsetLegacy = 0,       // no mark and not well-formed UTF-8 (a legacy code page)
    kCharsetUtf16Le = 1,      // starts FF FE
    kCharsetUtf16Be = 2,      // starts FE FF
    kCharsetUtf8Bom = 3,      // starts EF BB BF
    kCharsetUtf8 = 4,         // no mark and well-formed UTF-8 (pure ASCII too)
    kCharsetUnknown = 5,      // cannot be opened or read, or shorter than 2 bytes
};

// How many bytes of a file's start the detection looks at.
inline constexpr size_t kCharsetProbeBytes = 1027;

// The encoding of a file from its first bytes. A file that cannot be opened
// logs "Cannot open file {} for character encoding. Win32 error: {}".
int gf_detectCharset(const std::filesystem::path& path);

// Appends the lines of a file of a known encoding to lines, as UTF-8 without
// line ends. UTF-16 lines keep a carriage return before their line feed; a
// legacy code page is passed on unconverted. False when the file cannot be
// opened, and on a conversion error or an unknown code, which are also shown on
// the status line and logged; lines is then left as it was.
bool lf_readTextWithCharset(int charset, const std::filesystem::path& path, std::vector<std::string>& lines);

// Detects the encoding and appends the file's lines as UTF-8. False (nothing
// appended) when the encoding cannot be told or the file cannot be read.
bool gf_readExtTextFileToStringVector(const std::filesystem::path& path, std::vector<std::string>& lines);

// A text file and its lines.
struct TextFile {
    std::filesystem::path path;
    std::vector<std::string> lines;
};

// Replaces file.lines with the file's lines, read as narrow text without
// detection or conversion, with room for reserveCount lines. A file that
// cannot be opened gives no lines. Returns file.lines.
std::vector<std::string>& gf_readTextFileToStringVector(TextFile& file, size_t reserveCount);
// The same for a path: its lines.
std::vector<std::string> gf_readTextFileToStringVector(const std::filesystem::path& path, size_t reserveCount);

// Replaces the file with the lines, each followed by CR LF. The new content is
// written beside it and then moved over it, so the file is never half
// written. False when it cannot be written (the old file then stays).
bool gf_writeStringVectorToFile(const std::vector<std::string>& lines, const std::filesystem::path& path);
// The same for one text, followed by CR LF.
bool gf_writeTextFile(std::string_view text, const std::filesystem::path& path);

// The first up to maxBytes bytes of a file, read with one system read call
// (one per platform). errorCode is the system error of a failed open.
struct FileStart {
    bool opened = false;
    bool readOk = false;
    uint32_t errorCode = 0;
    std::string bytes;
};
FileStart gf_readFileStart(const std::filesystem::path& path, size_t maxBytes);

}  // namespace vorn
