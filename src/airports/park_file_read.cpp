/*
 * Loads an airport's park file from a local path or a server download, reads its parameters and
 * stands with pugixml, then lets lf_finishRead merge the learned file, number and link the stands,
 * log a summary and publish the result to globals and the panel. gf_readApf resets the handmade
 * and kept flags and sets parkFileName once the file is at hand, before it is parsed, so they
 * describe the latest attempt even when parsing fails. A missing altitude escapes as a
 * UserErrorException; other standard exceptions and every other failure come back as a returned
 * text.
 */
#include "airports/park_file_read.h"

#include <exception>
#include <filesystem>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "airports/fake_aircraft.h"
#include "airports/learned_park_file.h"
#include "airports/learned_settings.h"
#include "airports/park_file.h"
#include "airports/park_file_sources.h"
#include "core/log.h"
#include "core/panel/panel_requests.h"
#include "core/panel/panel_state.h"
#include "core/panel/window_area.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/user_error.h"
#include "core/user_errors.h"

namespace vorn {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFunction = "gf_readApf";
constexpr std::string_view kLocalPrefix = "airports";

// Pads the name to 24 columns so that the logged values line up under each other.
void lf_logValue(std::string_view name, std::string_view value) {
    gf_logIndented(fmt::format("{:24}: {}", name, value));
}

// Everything after the stands of the park file are read.
std::string lf_finishRead(std::string_view code, const std::string& name, ParkFileInfo& info,
                          QualityFactors& quality, std::vector<ParkStand>& stands) {
    // The learned file's path depends on the publisher, so info.publisher must already be read
    // from the park file before this call.
    const fs::path learned = lf_learnedFilePath(name, info.publisher);
    if (!learned.empty() && fs::exists(learned)) {
        // info, stands and parkFileHandmade are passed by reference. The quality read from the
        // park file is then replaced by one computed from the stands.
        lf_readLearned(learned, info, stands, parkFileHandmade);
        quality = gf_qualityFactor(stands);
        if (parkFileHandmade) gf_logLine("A handmade airport file overruled the archived file!");
        // Fake aircraft are added only when a learned file exists and PARK_FAKE is on.
        if (PARK_FAKE.value.load()) lf_addFakeAircraft(code, stands);
    } else {
        // Without a learned file, the parking percentage goes back to its default and its control
        // is disabled; refresh shows the change.
        parking_percentage.value.store(kDefaultParkingPercentage);
        parking_percentage.enable(false);
        parking_percentage.refresh();
        gf_logIndented(fmt::format("{:24}: {}%", parking_percentage.name, kDefaultParkingPercentage));
    }
    // Numbering comes after the learned merge, so ids follow the final order of the vector.
    gf_numberStandsAndLinkNeighbours(stands);
    mainWindow.standsCount.store(static_cast<int>(stands.size()));

    // A handmade learned file is named by its own path in the log; otherwise the park file name is
    // shown.
    gf_logLine(fmt::format("Airport file read from '{}' for {}", parkFileHandmade ? gf_pathToUtf8(learned) : name,
                           info.airportName));
    lf_logValue("publisher", info.publisher);
    gf_logIndented(fmt::format("{:24}: {} ft", "altitude", info.altitude));
    lf_logValue("num_parkpos", fmt::format("{}", stands.size()));
    const std::string qualityText = lf_qualityFactorText(quality);
    lf_logValue("quality factor", qualityText);
    lf_logValue("RT traffic week", fmt::format("{}", rtTrafficWeek));

    // The caller may pass the globals themselves; the address checks skip copying an object onto
    // itself.
    if (&info != &parkFileInfo) parkFileInfo = info;
    if (&quality != &parkQuality) parkQuality = quality;
    mainWindow.parkAirportText2.set(info.publisher);
    mainWindow.hoursFlag.store(parkFileHandmade);
    mainWindow.qualityText.set(qualityText);
    mainWindow.trafficWeek.store(rtTrafficWeek);
    parkAirportLoaded.store(true);
    flushStaticButton.enable(true);
    learnSoftSuspended = false;
    gf_invalidateArea(WindowArea::All);
    // An empty stand list still marks the airport as loaded, but it is reported to the caller as a
    // failure text.
    return stands.empty() ? "no stands found" : "";
}

}  // namespace

std::string gf_readApf(std::string_view code, const std::string& name, ParkFileInfo& info, QualityFactors& quality,
                       std::vector<ParkStand>& stands) {
    if (name.empty()) return fmt::format("{}: xml is empty", kFunction);
    if (code.empty()) return fmt::format("{}: no park airport set", kFunction);
    try {
        fs::path local;
        // A name beginning with "airports" is a local path read in place. Any other name is a
        // server name, downloaded to one fixed file in the airports folder.
        if (name.rfind(kLocalPrefix, 0) == 0) {
            local = gf_pathFromUtf8(name);
        } else {
            local = airportsFolder / gf_pathFromUtf8(kDownloadedParkFile);
            std::string failed = lf_downloadParkFile(name, local);
            if (!failed.empty()) return failed;
        }
        // These flags are reset only after the source is at hand, so a failed download leaves the
        // previous values.
        parkFileHandmade = false;
        learnedFileNotKept = false;
        parkFileName = name;
        pugi::xml_document document;
        if (!document.load_file(local.c_str()))
            return fmt::format("{}: could not load file: {}", name, gf_pathToUtf8(local));
        // A file without the expected meta data is refused outright, and no stand is read.
        if (!lf_hasParkFileMeta(document))
            return fmt::format("{}: refused to load (copyright)", name);

        // Absent parameters fall back: the traffic week to 0, publisher and airport name to empty,
        // and both qualities to -1. Only altitude is required.
        rtTrafficWeek = lf_apfIntParameter(document, "RT_traffic_week").value_or(0);
        info.publisher = lf_apfStringParameter(document, "publisher").value_or(std::string());
        const std::optional<int32_t> altitude = lf_apfIntParameter(document, "altitude");
        if (!altitude) throw UserErrorException(kUserErrorParkFileNoAltitude, "Parameter altitude not found");
        info.altitude = *altitude;
        info.airportName = lf_apfStringParameter(document, "airport_name").value_or(std::string());

        lf_readParkpositions(document, 1, stands, gf_pathToUtf8(local));
        quality.real = lf_apfIntParameter(document, "Qf_real").value_or(-1);
        quality.soft = lf_apfIntParameter(document, "Qf_soft").value_or(-1);
        return lf_finishRead(code, name, info, quality, stands);
    } catch (const UserErrorException&) {
        throw;
    } catch (const std::exception& e) {
        return fmt::format("{}: {}", kFunction, e.what());
    }
}

}  // namespace vorn
