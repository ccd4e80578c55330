/*
 * Builds the data of a learned file from the loaded park file's information and its stands, and
 * writes it to the path from lf_learnedFilePath unless learnedFileNotKept is set. Before writing,
 * scheduled options are dropped from the stands of a file that is not handmade, and only a
 * handmade file gets quality ratings. The result goes to the status line with the time of day. The
 * update counters and change flags are reset whether or not the write succeeded.
 */
#include "airports/learned_park_save.h"

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "airports/apf_data.h"
#include "airports/learned_park_file.h"
#include "airports/park_file.h"
#include "airports/park_file_sources.h"
#include "core/file_replace.h"
#include "core/log.h"
#include "core/number_text.h"
#include "core/panel/panel_requests.h"
#include "core/panel/panel_state.h"
#include "core/panel/status_line.h"
#include "core/paths.h"
#include "core/time_text.h"
#include "core/xml_meta.h"

namespace vorn {

namespace fs = std::filesystem;

namespace {

// The time of day in gf_timeToText's "Www Mmm dd hh:mm:ss yyyy": 8 characters
// ending 5 before the end.
constexpr size_t kTimeOfDayLength = 8;
constexpr size_t kAfterTimeOfDay = 5;

}  // namespace

// For a handmade file the result is a copy of all stands, scheduled options included. Otherwise a
// fake option, which lf_addFakeAircraft marks scheduled, is removed from the live stands here as
// well.
std::vector<ParkStand> lf_standsToSave(std::vector<ParkStand>& stands, bool handmade) {
    if (handmade) return stands;
    std::vector<ParkStand> saved;
    for (ParkStand& stand : stands) {
        if (std::erase_if(stand.options, [](const StandOption& o) { return o.scheduled == 1; }) != 0)
            gf_standOptionsChanged(stand);
        if (stand.manual || !stand.options.empty() || stand.radiusChanged || stand.cargoChanged)
            saved.push_back(stand);
    }
    return saved;
}

std::string gf_timeOfDayFromText(std::string_view timeText) {
    // Example: a 24-character text yields the 8 characters starting at index 11; any text shorter
    // than 13 characters gives the placeholder.
    if (timeText.size() < kTimeOfDayLength + kAfterTimeOfDay) return "--:--:--";
    const std::string_view time = timeText.substr(timeText.size() - kAfterTimeOfDay - kTimeOfDayLength, kTimeOfDayLength);
    // Needs colons at indexes 2 and 5 and only digits or colons elsewhere, so "ab:cd:ef" fails.
    const bool shaped = time[2] == ':' && time[5] == ':' &&
                        std::all_of(time.begin(), time.end(), [](char c) { return c == ':' || (c >= '0' && c <= '9'); });
    return shaped ? std::string(time) : "--:--:--";
}

bool gf_saveApf(std::string_view code, std::vector<ParkStand>& stands) {
    ApfData data;
    data.code = std::string(code);
    data.airportName = parkFileInfo.airportName;
    data.publisher = parkFileInfo.publisher;
    data.altitude = parkFileInfo.altitude;
    if (parkFileHandmade) {
        // Quality ratings are written only for a handmade file.
        const QualityFactors quality = gf_qualityFactor(stands);
        data.qfReal = quality.real;
        data.qfSoft = quality.soft;
    }
    data.stands = lf_standsToSave(stands, parkFileHandmade);

    const fs::path path = lf_learnedFilePath(parkFileName, parkFileInfo.publisher);
    bool saved = false;
    if (learnedFileNotKept) {
        // The user's learned file could not be kept beside: it is not replaced.
        gf_logMarked(fmt::format("{} is not replaced: it could not be kept as its 0 copy", gf_pathToUtf8(path)));
    } else if (!path.empty()) {
        const fs::path folder = path.parent_path();
        // Folder errors throw here, outside any catch in this function.
        if (!fs::exists(folder)) fs::create_directories(folder);
        gf_removeStaleTempFiles(path);
        gf_setSimFamily(kMetaP3dKey);
        saved = gf_writeApf(data, path, kApfLearned);
    }

    const std::string time = gf_timeOfDayFromText(gf_timeToText(gf_wallClockNow()));
    const std::string file = gf_pathToUtf8(path);
    const uint32_t updates = standLearnedUpdates.load();
    const bool parameters = learnSoftSuspended || parkParamsChanged.load();
    const std::string message =
        saved ? fmt::format("{}{} '{}' saved with {} update{} {}", time, parkFileHandmade ? " handmade" : "", file,
                            updates, gf_pluralSuffix(updates), parameters ? "and one or more parameter changes" : "")
              : fmt::format("{} saving '{}' did not succeed", time, file);
    gf_setStatusLine(message, true);

    // Reset even when the save failed, so the next report counts from zero.
    standLearnedUpdates.store(0);
    mainWindow.updatesCount.store(0);
    learnSoftSuspended = false;
    parkParamsChanged.store(false);
    return saved;
}

}  // namespace vorn
