#include "core/text_file.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include <fmt/format.h>

#include "core/file_replace.h"
#include "core/log.h"
#include "core/panel/status_line.h"
#include "core/paths.h"
#include "core/utf.h"

namespace vorn {

namespace fs = std::filesystem;

namespace {

constexpr char kCtrlZ = '\x1A';
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Bytes read from a file at a time.
constexpr size_t kReadBlockBytes = 16384;

// The whole file as bytes; false when it cannot be opened or read.
bool lf_readAllBytes(const fs::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.clear();
    char block[kReadBlockBytes];
    while (in.read(block, sizeof block) || in.gcount() > 0) bytes.append(block, static_cast<size_t>(in.gcount()));
    return !in.bad();
}

// Splits at the line feeds the way line-by-line reading does: no line end in
// a line, an empty line for each empty line of the file, and no extra line
// after a final line feed.
template <typename Text>
std::vector<Text> lf_splitAtLineFeeds(const Text& text, typename Text::value_type lineFeed) {
    std::vector<Text> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(lineFeed, start);
        if (end == Text::npos) end = text.size();
        lines.emplace_back(text, start, end - start);
        start = end + 1;
    }
    return lines;
}

// Narrow text as one reads it on every build: it ends at the first Ctrl-Z and
// a CR LF pair is one line end; a lone CR stays. Split like
// lf_splitAtLineFeeds, each line losing the CR of its CR LF.
std::vector<std::string> lf_splitNarrowText(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find(kCtrlZ));
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        size_t length = 0;
        if (end == std::string_view::npos) {
            end = bytes.size();
            length = end - start;
        } else {
            length = end - start;
            if (length > 0 && bytes[end - 1] == '\r') --length;
        }
        lines.emplace_back(bytes.substr(start, length));
        start = end + 1;
    }
    return lines;
}

// UTF-16 bytes as units: the byte order comes from the byte-order mark, which
// is dropped; without a mark the bytes are big endian. An odd last byte is no
// unit and is dropped.
std::u16string lf_utf16Units(std::string_view bytes) {
    bool bigEndian = true;
    if (bytes.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(bytes[0]);
        const auto b1 = static_cast<unsigned char>(bytes[1]);
        if (b0 == 0xFF && b1 == 0xFE) {
            bigEndian = false;
            bytes.remove_prefix(2);
        } else if (b0 == 0xFE && b1 == 0xFF) {
            bytes.remove_prefix(2);
        }
    }
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
    }
    return units;
}

// The reading step proper; throws for an unknown code and a conversion error.
std::vector<std::string> lf_decodeLines(int charset, const fs::path& path, std::string_view bytes) {
    switch (charset) {
        case kCharsetUtf16Le:
        case kCharsetUtf16Be: {
            std::vector<std::string> lines;
            for (const std::u16string& line : lf_splitAtLineFeeds(lf_utf16Units(bytes), u'\n'))
                lines.push_back(gf_u16ToUtf8(line));
            return lines;
        }
        case kCharsetUtf8Bom: {
            std::vector<std::string> lines = lf_splitNarrowText(bytes);
            if (!lines.empty() && lines.front().starts_with(kUtf8Bom)) lines.front().erase(0, kUtf8Bom.size());
            return lines;
        }
        case kCharsetLegacy:
        case kCharsetUtf8:
            return lf_splitNarrowText(bytes);
        default:
            throw std::runtime_error(fmt::format("file {} has unknown charset: {}", gf_pathToUtf8(path), charset));
    }
}

// Whether bytes are well-formed UTF-8 by their lead and continuation bytes.
bool lf_isWellFormedUtf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        size_t length;
        if (lead < 0x80)
            length = 1;
        else if ((lead & 0xE0) == 0xC0)
            length = 2;
        else if ((lead & 0xF0) == 0xE0)
            length = 3;
        else if ((lead & 0xF8) == 0xF0)
            length = 4;
        else
            return false;
        if (bytes.size() - i < length) return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

}  // namespace

int gf_detectCharset(const fs::path& path) {
    const FileStart start = gf_readFileStart(path, kCharsetProbeBytes);
    if (!start.opened) {
        gf_logLine(fmt::format("Cannot open file {} for character encoding. Win32 error: {}", gf_pathToUtf8(path),
                               start.errorCode));
        return kCharsetUnknown;
    }
    const std::string_view bytes = start.bytes;
    if (!start.readOk || bytes.size() < 2) return kCharsetUnknown;
    if (bytes.starts_with(kUtf8Bom)) return kCharsetUtf8Bom;
    if (bytes.starts_with("\xFF\xFE")) return kCharsetUtf16Le;
    if (bytes.starts_with("\xFE\xFF")) return kCharsetUtf16Be;
    return lf_isWellFormedUtf8(bytes) ? kCharsetUtf8 : kCharsetLegacy;
}

bool lf_readTextWithCharset(int charset, const fs::path& path, std::vector<std::string>& lines) {
    std::string bytes;
    if (!lf_readAllBytes(path, bytes)) return false;
    std::vector<std::string> read;
    try {
        read = lf_decodeLines(charset, path, bytes);
    } catch (const win32::Utf8ConversionException& e) {
        gf_setStatusLine(fmt::format("conversion from error from utf16 to utf8, code: {}", e.errorCode()), true);
        return false;
    } catch (const std::runtime_error& e) {
        gf_setStatusLine(fmt::format("conversion from error from utf16 to utf8: {}", e.what()), true);
        return false;
    }
    // All lines or none: a caller never sees half a file.
    lines.reserve(lines.size() + read.size());
    std::move(read.begin(), read.end(), std::back_inserter(lines));
    return true;
}

bool gf_readExtTextFileToStringVector(const fs::path& path, std::vector<std::string>& lines) {
    try {
        const int charset = gf_detectCharset(path);
        if (charset == kCharsetUnknown) return false;
        return lf_readTextWithCharset(charset, path, lines);
    } catch (const std::exception& e) {
        gf_logLine(fmt::format("gf_readExtTextFileToStringVector {}", e.what()));
        return false;
    }
}

std::vector<std::string>& gf_readTextFileToStringVector(TextFile& file, size_t reserveCount) {
    file.lines.clear();
    file.lines.reserve(reserveCount);
    std::string bytes;
    if (lf_readAllBytes(file.path, bytes)) {
        std::vector<std::string> read = lf_splitNarrowText(bytes);
        std::move(read.begin(), read.end(), std::back_inserter(file.lines));
    }
    return file.lines;
}

std::vector<std::string> gf_readTextFileToStringVector(const fs::path& path, size_t reserveCount) {
    TextFile file{path, {}};
    return std::move(gf_readTextFileToStringVector(file, reserveCount));
}

bool gf_writeStringVectorToFile(const std::vector<std::string>& lines, const fs::path& path) {
    std::string content;
    size_t size = 0;
    for (const std::string& line : lines) size += line.size() + kLineEnd.size();
    content.reserve(size);
    for (const std::string& line : lines) {
        content += line;
        content += kLineEnd;
    }
    try {
        gf_writeFileAtomic(path, content);
        return true;
    } catch (const fs::filesystem_error&) {
        return false;
    }
}

bool gf_writeTextFile(std::string_view text, const fs::path& path) {
    return gf_writeStringVectorToFile({std::string(text)}, path);
}

}  // namespace vorn
