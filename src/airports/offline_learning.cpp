/*
 * Decides whether an airport's stock park file carries enough live traffic to be learned off line.
 * It downloads the file to a scratch path, reads three parameters from it and removes it again.
 * OfflineLearningCheck wraps this test for one scan: after the download reports a server failure,
 * it makes no further downloads.
 */
#include "airports/offline_learning.h"

#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "airports/park_file.h"
#include "airports/park_file_sources.h"
#include "core/download.h"
#include "core/log.h"
#include "core/paths.h"

namespace vorn {

namespace fs = std::filesystem;

bool lf_suitableForOfflineLearning(std::string_view code, bool* serverFailed) {
    const std::string name = gf_stockParkFileName(code);
    const std::string url = gf_simDownloadsUrl() + name;
    gf_logLine(url);
    const fs::path local = gf_serverScratchPath(name);
    // A non-empty result is the failure text; serverFailed is set through the pointer for the
    // check object to see.
    if (!lf_downloadParkFile(name, local, serverFailed).empty()) {
        gf_logMarked(fmt::format("Failed to download {}", url));
        return false;
    }
    bool suitable = false;
    pugi::xml_document document;
    if (!document.load_file(local.c_str())) {
        gf_logLine(fmt::format("Failed to load {}", gf_xmlName(code)));
    } else {
        const int32_t real = lf_apfIntParameter(document, "Qf_real").value_or(-1);
        const int32_t soft = lf_apfIntParameter(document, "Qf_soft").value_or(-1);
        // Either quality value is enough; when both are missing they default to -1 and the file
        // fails.
        if (real >= 0 || soft >= 0) {
            const auto weeks = lf_apfIntParameter(document, "RT_traffic_week");
            // A missing week count fails; a count equal to kOfflineLearningMinWeeks passes.
            suitable = weeks && *weeks >= kOfflineLearningMinWeeks;
        }
    }
    // The scratch file is removed whether or not it loaded.
    gf_removeScratchFile(local);
    if (!suitable) gf_logLine(fmt::format("{} not suitable for offline learning", code));
    return suitable;
}

bool OfflineLearningCheck::suitable(std::string_view code) {
    // The member is handed in, so the first server failure makes every later call take the skip
    // branch.
    if (!serverFailed_) return lf_suitableForOfflineLearning(code, &serverFailed_);
    // The skip is logged once per check object, naming the first airport that was not asked for.
    if (!skipLogged_) {
        skipLogged_ = true;
        gf_logMarked(fmt::format("The download server failed: the stock park files of {} and the airports after it "
                                 "are not asked for, they are taken as not suitable for offline learning",
                                 code));
    }
    return false;
}

}  // namespace vorn
