#include "aircraft/ivao_sections.h"

#include <array>
#include <utility>

#include <fmt/format.h>

#include "aircraft/aircraft_database.h"
#include "aircraft/cfg_keys.h"
#include "aircraft/cfg_sections.h"
#include "aircraft/dbase_regcodes.h"
#include "aircraft/file_probe.h"
#include "aircraft/fltsim_section.h"
#include "aircraft/scan_reports.h"
#include "aircraft/type_data.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/task_limit.h"
#include "core/text_file.h"
#include "core/text_split.h"

namespace vorn {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kCfgLinesReserve = 4048;

// The model set's own names for a type, tested in this order; the first that
// applies is the only one applied.
constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kIvaoModelFixes{{
    {"B744F", "B744"},
    {"T154M", "T154"},
    {"T154B2", "T154"},
    {"GLID_SH", "GLID"},
    {"GLID_A13", "GLID"},
    {"GLID_A25", "GLID"},
    {"GLID_KA6", "GLID"},
    {"GLID_KA8", "GLID"},
    {"GLID_L13", "GLID"},
}};

bool lf_hasLineEnd(std::string_view text) { return text.find_first_of("\n\r") != std::string_view::npos; }

std::string lf_applyIvaoModelFixes(std::string code) {
    if (!code.empty() && code.back() == 'w') {
        code.pop_back();
        return code;
    }
    for (const auto& [name, model] : kIvaoModelFixes)
        if (code == name) return std::string(model);
    return code;
}

// Reports the first file the section names that is missing.
bool lf_ivaoFilesExist(const SectionValues& v, const fs::path& folder, const std::string& header) {
    const fs::path modelFolder = folder / gf_pathFromUtf8("model." + v.model);
    const fs::path airFile = folder / gf_pathFromUtf8(v.sim + ".air");
    const fs::path textureFolder = folder / gf_pathFromUtf8("texture." + v.texture);
    const fs::path* missing = nullptr;
    if (!gf_probeIsDirectory(modelFolder))
        missing = &modelFolder;
    else if (!gf_probeIsRegularFile(airFile))
        missing = &airFile;
    else if (!gf_probeIsDirectory(textureFolder))
        missing = &textureFolder;
    if (!missing) return true;
    lf_reportIncompleteSection(fmt::format("{} {} does not exist", gf_pathToUtf8(*missing), header));
    return false;
}

}  // namespace

std::string_view lf_matchIvaoPath(std::string_view text) {
    // "\aircraft" any character "cfg" at the end.
    constexpr std::size_t kFileNameLength = 13;
    if (text.size() < kFileNameLength || lf_hasLineEnd(text)) return {};
    const std::size_t fileName = text.size() - kFileNameLength;
    if (text[fileName] != '\\' || !lf_equalIgnoringCase(text.substr(fileName + 1, 8), "aircraft") ||
        !lf_equalIgnoringCase(text.substr(fileName + 10), "cfg"))
        return {};
    // Before it the folder "IVAO_<name>", the name of word characters, in a
    // folder "IVAO_MTL" that follows one character at least.
    std::size_t folder = fileName;
    while (folder > 0 && lf_isWordChar(text[folder - 1])) --folder;
    constexpr std::string_view kModelSet = "\\ivao_mtl\\";
    constexpr std::string_view kPrefix = "ivao_";
    if (folder < kModelSet.size() + 1 || fileName - folder <= kPrefix.size() ||
        !lf_equalIgnoringCase(text.substr(folder - kModelSet.size(), kModelSet.size()), kModelSet) ||
        !lf_equalIgnoringCase(text.substr(folder, kPrefix.size()), kPrefix))
        return {};
    return text.substr(folder + kPrefix.size(), fileName - folder - kPrefix.size());
}

std::string_view lf_matchIvaoTitle(std::string_view title, std::string_view model) {
    if (!lf_equalIgnoringCase(title.substr(0, model.size()), model)) return {};
    std::size_t position = model.size();
    while (position < title.size() && lf_isPatternSpace(title[position])) ++position;
    if (title.size() - position < 3) return {};
    const std::string_view airline = title.substr(position, 3);
    for (const char c : airline)
        if (!lf_isWordChar(c)) return {};
    if (lf_hasLineEnd(title.substr(position + 3))) return {};
    return airline;
}

std::string lf_fixIvaoModel(const fs::path& path) {
    const std::string pathText = gf_pathToUtf8(path);
    const std::string_view name = lf_matchIvaoPath(pathText);
    if (name.empty()) return {};
    const std::string code = lf_applyIvaoModelFixes(std::string(name));
    if (!code.empty() && dbaseKnownTypes.contains(code)) return code;
    if (const auto fix = typeFixes.find(code); fix != typeFixes.end()) {
        lf_reportFix(fmt::format("Model fix: {} found in {} changed into {}", code, pathText, fix->second));
        return fix->second;
    }
    lf_reportInvalidModel(code, pathText);
    return {};
}

std::optional<LiveryData> lf_procesIvaoFltSimSections(int32_t folderIndex, std::vector<std::string>& section,
                                                      const std::string& model, const fs::path& path,
                                                      const fs::path& folder) {
    lf_dropTrailingCommentLines(section);
    if (section.empty()) return std::nullopt;
    const std::string folderText = gf_pathToUtf8(folder);
    const std::string& header = section.front();
    SectionValues v;
    if (lf_walkSection(section, v, CfgKind::ModelSet, gf_pathToUtf8(path), folderText) != SectionWalk::Complete)
        return std::nullopt;
    if (!lf_ivaoFilesExist(v, folder, header)) return std::nullopt;
    if (v.title.empty()) {
        lf_reportIncompleteSection(fmt::format("{} {} misses title", folderText, header));
        return std::nullopt;
    }
    if (lf_isDontUseTitle(v.title)) return std::nullopt;

    std::string airline(lf_matchIvaoTitle(v.title, model));
    if (!airline.empty()) {
        if (!gf_isKnownAirline(airline)) {
            lf_reportInvalidAirline(airline, gf_pathToUtf8(path), header);
            return std::nullopt;
        }
        if (airline == "ZZZ") v.atcId.clear();
    } else if (v.atcId.empty()) {
        lf_reportIncompleteSection(fmt::format("{} {} misses airlinecode in title: {}, and no regcode", folderText,
                                               header, v.title));
        return std::nullopt;
    } else {
        // A record without an airline tells nothing of the livery's airline.
        const std::optional<RegcodeRecord> record = gf_findDbaseRegcode(v.atcId);
        if (!record || record->airl.empty()) {
            lf_reportIncompleteSection(fmt::format("{} {} misses airlinecode in title: {}, and regcode unknown {}",
                                                   folderText, header, v.title, v.atcId));
            return std::nullopt;
        }
        airline = record->airl;
    }
    const std::string title = v.title;
    std::optional<LiveryData> livery =
        lf_newLiveryData(folderIndex, std::move(airline), model, true, std::move(v.title), std::move(v.atcId));
    if (!livery)
        lf_reportIncompleteSection(fmt::format("{} {} title already exists: {}", folderText, header, title));
    return livery;
}

std::vector<LiveryData> lf_splitIvaoFltSimSections(int32_t folderIndex, const std::vector<std::string>& lines,
                                                   const std::string& model, const fs::path& path,
                                                   const fs::path& folder) {
    std::vector<LiveryData> result;
    lf_cutFltSimSections(lines, true, [&](std::vector<std::string>& section) {
        if (std::optional<LiveryData> livery = lf_procesIvaoFltSimSections(folderIndex, section, model, path, folder))
            result.push_back(std::move(*livery));
    });
    return result;
}

std::vector<LiveryData> lf_searchIvaoLiveriesinFile(int32_t folderIndex, const fs::path& path) {
    const ScanTaskSlot slot;
    std::vector<LiveryData> result;
    const std::string model = lf_fixIvaoModel(path);
    if (model.empty()) return result;
    const fs::path folder = lf_cfgFolder(path);
    const int charset = gf_detectCharset(path);
    if (charset == kCharsetUnknown) {
        gf_logMarked(fmt::format("No character set found for {}", gf_pathToUtf8(path)));
        return result;
    }
    std::vector<std::string> lines;
    lines.reserve(kCfgLinesReserve);
    if (!lf_readTextWithCharset(charset, path, lines)) return result;
    if (!lf_readFltSimSections(lines, path)) return result;
    return lf_splitIvaoFltSimSections(folderIndex, lines, model, path, folder);
}

}  // namespace vorn
