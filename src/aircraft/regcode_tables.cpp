#include "aircraft/regcode_tables.h"

#include <exception>
#include <system_error>

#include <fmt/format.h>

#include "aircraft/livery_tables.h"
#include "aircraft/report_lines.h"
#include "aircraft/scanned_liveries.h"
#include "core/log.h"
#include "core/panel/status_line.h"
#include "core/paths.h"
#include "core/text_file.h"

namespace vorn {

namespace fs = std::filesystem;

std::vector<std::string> offlineRegcodeLines;

namespace {

const char* lf_plural(size_t count) { return count == 1 ? "" : "s"; }


}  // namespace

void lf_addInlineRegcodes() {
    std::vector<std::string> clashes;
    for (const LiveryData& livery : scannedLiveries) {
        if (livery.atcid.empty()) continue;
        const TitleView title = lf_findTitleView(livery.title);
        if (title.empty()) {
            clashes.push_back(fmt::format("==> [{:3} {:4}] {} '{}' not available, system error, should not happen?",
                                          livery.airl, livery.type, livery.atcid, livery.title));
            continue;
        }
        const auto [held, added] = regcodeTitles.try_emplace(livery.atcid, title);
        if (!added && held->second != title)
            clashes.push_back(fmt::format("{} '{}' => already in use by '{}'", livery.atcid, livery.title,
                                          held->second));
    }
    if (clashes.empty()) return;
    std::error_code ignored;  // a folder that cannot be made fails the write below
    fs::create_directories(errorsFolder, ignored);
    gf_writeLinesToFile(clashes, inlineRegcodesReportPath);
    gf_log("{} in-line regcode clashes, see '{}'", clashes.size(), gf_pathToUtf8(inlineRegcodesReportPath));
}

void lf_mergeRegcodes(const std::vector<RegcodeEntry>& entries) {
    size_t added = 0;
    size_t replaced = 0;
    size_t special = 0;
    for (const RegcodeEntry& entry : entries) {
        const TitleView title = lf_findTitleView(entry.title);
        if (title.empty()) continue;
        for (const std::string& reg : entry.regs) {
            const auto [held, isNew] = regcodeTitles.try_emplace(reg, title);
            if (isNew) {
                ++added;
            } else if (held->second != title) {
                offlineRegcodeLines.push_back(
                    fmt::format("   regcode {} for '{}', instead of the same for '{}'", reg, title, held->second));
                held->second = title;
                ++replaced;
            }
        }
        if (entry.special) {
            specialTitles.push_back(title);
            ++special;
        }
    }
    std::string summary = fmt::format("{} new regcode{} added", added, lf_plural(added));
    if (replaced != 0) summary += fmt::format(", {} regcode{} replaced", replaced, lf_plural(replaced));
    if (special != 0) summary += fmt::format(", {} regcode{} defined as special", special, lf_plural(special));
    offlineRegcodeLines.push_back(std::move(summary));
}

void lf_processAigRegcodeFile() {
    const std::string pathText = gf_pathToUtf8(regcodesXmlPath);
    offlineRegcodeLines.push_back(fmt::format("Processing file {}", pathText));
    std::vector<RegcodeEntry> entries;
    if (!gf_readAigRegcodesXml(entries))
        offlineRegcodeLines.push_back(
            fmt::format("There were errors processing the AIG-regcode file '{}', see Log.txt", pathText));
    lf_mergeRegcodes(entries);
}

void lf_processRegcodeFolder() {
    if (!fs::exists(myRegcodesFolder)) return;
    const std::string folderText = gf_pathToUtf8(myRegcodesFolder);
    offlineRegcodeLines.push_back(fmt::format("Processing files in {}", folderText));
    std::vector<RegcodeEntry> entries;
    if (!gf_readRegcodeFiles(myRegcodesFolder, entries))
        gf_setStatusLine(
            fmt::format("There were errors processing the regcode files in folder '{}', see Log.txt", folderText),
            true);
    lf_mergeRegcodes(entries);
}

void gf_processRegcodeFiles() {
    offlineRegcodeLines.clear();
    try {
        {
            const DecryptedAigRegcodes plain;
            if (!plain) return;
            lf_processAigRegcodeFile();
        }
        lf_processRegcodeFolder();
        fs::remove(offlineRegcodesReportPath);
        if (offlineRegcodeLines.empty()) return;
        const std::string pathText = gf_pathToUtf8(offlineRegcodesReportPath);
        gf_writeStringVectorToFile(offlineRegcodeLines, offlineRegcodesReportPath);
        gf_log("Offline regcode files processed, results can be found in '{}'", pathText);
        if (!specialTitles.empty()) gf_log("{} special liveries", specialTitles.size());
    } catch (const std::exception& e) {
        gf_logMarked(fmt::format("exception: {}", e.what()));
    }
}

}  // namespace vorn
