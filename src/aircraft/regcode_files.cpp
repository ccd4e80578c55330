#include "aircraft/regcode_files.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <utility>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "aircraft/livery_tables.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/remove_file.h"
#include "core/stream_decrypt.h"
#include "core/text_file.h"
#include "core/text_split.h"

namespace vorn {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kRegcodeFileExtension = ".TXT";
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr char kFieldDelimiter = ';';
constexpr std::string_view kSpecialMark = "#";
constexpr size_t kMaxFields = 3;
constexpr size_t kLinesReserved = 1024;

constexpr const char* kAigRoot = "AIG-regcodes";
constexpr const char* kAigLivery = "livery";
constexpr const char* kAigTitle = "title";
constexpr const char* kAigRegs = "reg";
constexpr const char* kAigSpecial = "special";

const char* lf_liveryWord(size_t count) { return count == 1 ? "livery" : "liveries"; }

bool lf_isRegcodeFile(const fs::directory_entry& entry) {
    if (!entry.is_regular_file()) return false;
    std::string extension = gf_pathToUtf8(entry.path().extension());
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return extension == kRegcodeFileExtension;
}

bool lf_validLength(const std::string& reg) { return reg.size() >= kRegcodeMinLength && reg.size() <= kRegcodeMaxLength; }

// One line of a regcode text file; false when it was rejected.
bool lf_readRegcodeLine(const std::string& line, const std::string& pathText, std::vector<RegcodeEntry>& entries) {
    if (line.empty()) return true;
    const std::vector<std::string> fields = gf_splitTrim(line, kFieldDelimiter);
    if (fields.size() > kMaxFields) {
        gf_logMarked(fmt::format("{}: wrong format '{}'", pathText, line));
        return false;
    }
    if (fields.size() == 1) {
        if (!fields[0].empty()) entries.push_back({fields[0], {}, false});
        return true;
    }
    std::vector<std::string> regs;
    gf_commaTokensToSet(fields[1], regs);
    if (regs.empty()) return true;
    if (regs.size() == 1) {
        if (!lf_validLength(regs[0])) {
            gf_logMarked(fmt::format("wrong regcode length '{}' in {}", regs[0], pathText));
            return false;
        }
        entries.push_back({fields[0], std::move(regs), true});
        return true;
    }
    const bool special = fields.size() == kMaxFields && fields[2] == kSpecialMark;
    bool accepted = true;
    std::vector<std::string> valid;
    for (std::string& reg : regs) {
        if (lf_validLength(reg)) {
            valid.push_back(std::move(reg));
            continue;
        }
        gf_logMarked(fmt::format("wrong regcode length '{}' in {}", reg, pathText));
        accepted = false;
    }
    if (valid.empty()) {
        gf_logMarked(fmt::format("{} ; regs empty?", pathText));
        return false;
    }
    entries.push_back({fields[0], std::move(valid), special});
    return accepted;
}

// The regcode files of the folder, in the byte order of their names.
std::vector<fs::path> lf_regcodeFiles(const fs::path& folder) {
    std::vector<std::pair<std::string, fs::path>> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (lf_isRegcodeFile(entry)) files.emplace_back(gf_pathToUtf8(entry.path().filename()), entry.path());
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<fs::path> paths;
    for (auto& file : files) paths.push_back(std::move(file.second));
    return paths;
}

// The titles without registrations, appended to dontUseTitles; their number.
size_t lf_appendDontUseTitles(const std::vector<RegcodeEntry>& entries) {
    size_t count = 0;
    for (const RegcodeEntry& entry : entries) {
        if (!entry.regs.empty()) continue;
        dontUseTitles.push_back(entry.title);
        ++count;
    }
    return count;
}

}  // namespace

bool gf_readRegcodeFiles(const fs::path& folder, std::vector<RegcodeEntry>& entries) {
    bool accepted = true;
    try {
        for (const fs::path& file : lf_regcodeFiles(folder)) {
            const std::string pathText = gf_pathToUtf8(file);
            gf_logLine(fmt::format("Processing regcodes file '{}'", pathText));
            std::vector<std::string> lines = gf_readTextFileToStringVector(file, kLinesReserved);
            // An editor's byte order mark would become part of the first title.
            if (!lines.empty() && lines.front().starts_with(kUtf8ByteOrderMark))
                lines.front().erase(0, kUtf8ByteOrderMark.size());
            for (const std::string& line : lines)
                if (!lf_readRegcodeLine(line, pathText, entries)) accepted = false;
        }
    } catch (const std::exception& e) {
        gf_logMarked(fmt::format("Error reading regcode files in {}, what: {}", gf_pathToUtf8(folder), e.what()));
        return false;
    }
    gf_log("{} {}", entries.size(), lf_liveryWord(entries.size()));
    return accepted;
}

bool gf_readAigRegcodesXml(std::vector<RegcodeEntry>& entries) {
    const std::string pathText = gf_pathToUtf8(regcodesXmlPath);
    pugi::xml_document document;
    if (!document.load_file(regcodesXmlPath.c_str())) {
        gf_logMarked(fmt::format("Failed to load {}", pathText));
        return false;
    }
    bool accepted = true;
    std::string previousTitle;
    for (const pugi::xml_node livery : document.child(kAigRoot).children(kAigLivery)) {
        const std::string title = livery.attribute(kAigTitle).value();
        if (title.empty()) continue;
        if (title == previousTitle) {
            gf_logMarked(fmt::format("SAME AS PREVIOUS title '{}'", title));
            accepted = false;
            continue;
        }
        RegcodeEntry entry{title, {}, livery.attribute(kAigSpecial).as_bool()};
        gf_commaTokensToSet(livery.attribute(kAigRegs).value(), entry.regs);
        entries.push_back(std::move(entry));
        previousTitle = title;
    }
    gf_log("{} {} read from {}", entries.size(), lf_liveryWord(entries.size()), pathText);
    return accepted;
}

DecryptedAigRegcodes::DecryptedAigRegcodes() : decrypted_(gf_streamDecrypt(regcodesEncPath, regcodesXmlPath)) {}

DecryptedAigRegcodes::~DecryptedAigRegcodes() {
    if (decrypted_) gf_removeFile(regcodesXmlPath);
}

void lf_readDontUseTitlesXml() {
    std::vector<RegcodeEntry> entries;
    gf_readAigRegcodesXml(entries);
    const size_t count = lf_appendDontUseTitles(entries);
    gf_log("{} don't use title{} read", count, count == 1 ? "" : "s");
}

void lf_readDontUseTitlesFolder() {
    std::vector<RegcodeEntry> entries;
    gf_readRegcodeFiles(myRegcodesFolder, entries);
    const size_t count = lf_appendDontUseTitles(entries);
    gf_log("{} don't use title{} read from files in {}", count, count == 1 ? "" : "s",
           gf_pathToUtf8(myRegcodesFolder));
}

void gf_readDontUseTitles() {
    try {
        {
            const DecryptedAigRegcodes plain;
            if (plain) lf_readDontUseTitlesXml();
        }
        if (fs::exists(myRegcodesFolder)) lf_readDontUseTitlesFolder();
    } catch (const std::exception& e) {
        gf_logMarked(fmt::format("exception: {}", e.what()));
    }
}

}  // namespace vorn
