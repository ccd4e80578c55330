/*
 * Copies the suitable park files of one link folder, whole, into zadoFolder for off-line learning,
 * then reports what that folder holds. Both public copy functions pass their folder and an ORBX
 * flag to one shared routine. That routine asks the check about each code, copies through
 * gf_readScanFile and gf_writeFileAtomic, and then sets the panel's add-on count and folder text
 * from zadoFolder's entry count. Listing and counting give up quietly on directory errors, while
 * lf_exists and the removal of a source throw them.
 */
#include "airports/learning_copies.h"

#include <system_error>

#include <fmt/format.h>

#include "airports/offline_learning.h"
#include "airports/scan_written.h"
#include "core/file_replace.h"
#include "core/folder_clear.h"
#include "core/log.h"
#include "core/panel/panel_state.h"
#include "core/panel/window_area.h"
#include "core/paths.h"
#include "core/text_split.h"

namespace vorn {

namespace fs = std::filesystem;

namespace {

constexpr size_t kXmlStemsReserve = 512;

struct LearningFolder {
    const fs::path& linkFolder;
    bool orbx;
};

// Unlike plain fs::exists, a missing path gives false, but any other status error is thrown as
// filesystem_error.
bool lf_exists(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error && status.type() != fs::file_type::not_found) throw fs::filesystem_error("exists", path, error);
    return fs::exists(status);
}

void lf_copyForLearning(const LearningFolder& kind, const std::vector<std::string>& codes,
                        OfflineLearningCheck& check) {
    // Copied and not-suitable codes are counted apart, so that codes whose read failed can be told
    // from the rest for the ORBX completeness flag.
    size_t copied = 0;
    size_t notSuitable = 0;
    for (const std::string& code : codes) {
        if (!check.suitable(code)) {
            ++notSuitable;
            continue;
        }
        const fs::path source = kind.linkFolder / gf_pathFromUtf8(code + ".xml");
        const fs::path target = zadoFolder / gf_pathFromUtf8(code + ".xml");
        std::string bytes;
        if (!gf_readScanFile(source, bytes)) {
            if (kind.orbx)
                gf_logMarked(fmt::format("failed to copy {}", gf_pathToUtf8(source)));
            else
                gf_logMarked(fmt::format("'{}' failed to copy '{}'", gf_pathToUtf8(source), gf_pathToUtf8(target)));
            continue;
        }
        gf_writeFileAtomic(target, bytes);
        ++copied;
        gf_logLine(fmt::format("{} copied to {}", code, gf_pathToUtf8(target)));
        // A source is removed only when a .txt link file stands beside it and gf_isScanWritten
        // reports it, so a file the scan did not write stays in the link folder.
        if (!lf_exists(kind.linkFolder / gf_pathFromUtf8(code + ".txt"))) continue;
        // The link file stands for the airport; its generated file is not needed beside it.
        if (!gf_isScanWritten(source)) continue;
        std::error_code error;
        // fs::remove returns false without an error when the file is already gone; only a real
        // error is thrown.
        if (!fs::remove(source, error) && error) throw fs::filesystem_error("remove", source, error);
        gf_forgetScanWritten(source);
    }
    if (kind.orbx) {
        // Complete only when no read failed: with 5 codes, 3 copied and 1 not suitable give 4,
        // which is not 5, so the flag is false.
        mainWindow.simaddonComplete.store(copied + notSuitable == codes.size());
        gf_invalidateArea(WindowArea::Panel);
    }
    // Every entry of zadoFolder is counted, including any left from earlier copies, not just the
    // files of this call.
    const int entries = lf_countFolderEntries(zadoFolder);
    if (entries == 0) {
        mainWindow.addonAirportCount.store(0);
        if (kind.orbx) {
            gf_logLine("All your ORBX airports are done, no off line learning needed.");
        } else {
            gf_logLine("All your third party airports are done, no off line learning needed.");
            // Only the third-party pass removes the empty folder; the ORBX pass leaves it in
            // place.
            if (lf_exists(zadoFolder)) gf_removeTreeNoFollow(zadoFolder);
        }
        return;
    }
    mainWindow.addonAirportCount.store(entries);
    mainWindow.addonFolderText.set(gf_pathToUtf8(zadoFolder));
    gf_logLine("");
    gf_logMarked(fmt::format("The park files in folder {} can be learned off line: fly there with live traffic, "
                             "then move them back",
                             gf_pathToUtf8(zadoFolder)));
}

}  // namespace

std::vector<std::string> lf_listXmlStems(const fs::path& folder) {
    std::vector<std::string> stems;
    stems.reserve(kXmlStemsReserve);
    std::error_code error;
    // A missing folder, or one whose status fails, gives an empty list rather than an error.
    if (!fs::is_directory(folder, error)) return stems;
    // The first iteration error ends the loop quietly, and the stems found so far are returned.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        // An entry whose type cannot be read is skipped.
        if (!it->is_regular_file(typeError)) continue;
        // Because the extension is upper-cased before the comparison, "a.xml" and "b.XmL" both
        // count.
        if (gf_equalsUpper(".XML", gf_pathToUtf8(it->path().extension()))) stems.push_back(gf_pathToUtf8(it->path().stem()));
    }
    return stems;
}

int lf_countFolderEntries(const fs::path& folder) {
    int count = 0;
    std::error_code error;
    // For a missing folder the constructor sets error, the loop never runs and 0 is returned.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) ++count;
    return count;
}

void lf_copyOrbxForLearning(const std::vector<std::string>& codes, OfflineLearningCheck& check) {
    lf_copyForLearning({myOrbxFolder, true}, codes, check);
}

void lf_copyThirdpartyForLearning(const std::vector<std::string>& codes, OfflineLearningCheck& check) {
    lf_copyForLearning({myThirdpartyFolder, false}, codes, check);
}

}  // namespace vorn
