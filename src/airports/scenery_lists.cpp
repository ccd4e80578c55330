/*
 * Gathers add-on scenery folders from the simulator's two lists in its program-data settings
 * folder and appends them to a SceneryFolderList. scenery.cfg is cut into [Area…] sections. A
 * section counts when one of its lines holds both an Active key and a true value; each of its
 * Local lines then gives a folder, joined to the install path when it is not absolute and skipped
 * when it is stock. scenery_add-ons.xml gives one path for each line that holds a path element.
 * Each reader logs what it finds and how many paths it added.
 */
#include "airports/scenery_lists.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <system_error>

#include <fmt/format.h>

#include "airports/addon_airports_scan.h"
#include "core/log.h"
#include "core/path_element.h"
#include "core/paths.h"
#include "core/program_data_path.h"
#include "core/settings.h"
#include "core/sim_version.h"
#include "core/text_file.h"
#include "core/text_split.h"

namespace vorn {

namespace fs = std::filesystem;

namespace {

// Lines with these keys are left out of a section, so their text never counts toward the Active,
// true or Local tests.
constexpr std::array<std::string_view, 6> kAreaDropped{"Required", "REQUIRED", "Title", "TITLE", "Layer", "LAYER"};
constexpr std::array<std::string_view, 3> kActiveKey{"Active", "ACTIVE", "active"};
constexpr std::array<std::string_view, 3> kTrueValue{"True", "TRUE", "true"};
constexpr std::array<std::string_view, 3> kLocalKey{"Local", "LOCAL", "local"};
// A drive-letter path such as "C:\X" holds this mark and is taken as absolute; any other path is
// joined to the install path.
constexpr std::string_view kAbsoluteMark = ":\\";
// The simulator's own scenery folders, never scanned.
constexpr std::array<std::string_view, 45> kStockFolders{
    "\\Cities", "\\CITIES", "\\cities", "\\World", "\\BASE", "\\0006", "\\0007", "\\0103", "\\0106",
    "\\0107",   "\\0206",   "\\0207",   "\\0307",  "\\0407", "\\0505", "\\0506", "\\0507", "\\0606",
    "\\0607",   "\\0706",   "\\0707",   "\\0805",  "\\0806", "\\0807", "\\0900", "\\0906", "\\0907",
    "\\1000",   "\\1006",   "\\1007",   "\\1100",  "\\1102", "\\1107", "\\AFRI", "\\ASIA", "\\AUST",
    "\\EURE",   "\\EURW",   "\\NAMC",   "\\NAME",  "\\NAMW", "\\OCEN", "\\SAME", "\\Global", "\\Bathymetry"};

// A plain substring search in which letter case counts, which is why the key lists spell out
// several cases.
template <size_t N>
bool lf_containsAny(std::string_view line, const std::array<std::string_view, N>& needles) {
    return std::any_of(needles.begin(), needles.end(),
                       [line](std::string_view needle) { return line.find(needle) != std::string_view::npos; });
}

std::optional<fs::path> lf_simListPath(std::string_view fileName) {
    const std::optional<fs::path> programData = lf_queryProgramDataPath();
    if (!programData) return std::nullopt;
    return gf_simSettingsFolderBelow(*programData) / fileName;
}

// A missing list is reported once, as not found; a list that is there but
// cannot be read is reported by the reader, with its cause.
std::vector<std::string> lf_readListLines(const fs::path& path, bool& read) {
    std::vector<std::string> lines;
    read = false;
    std::error_code error;
    // A status error other than not-found falls through to the reader, which then reports the
    // failure.
    if (fs::status(path, error).type() == fs::file_type::not_found) {
        gf_logLine(gf_pathToUtf8(path) + " not found!");
        return lines;
    }
    lines.reserve(kSimListFileLineReserve);
    read = gf_readExtTextFileToStringVector(path, lines);
    if (!read) gf_logLine(gf_pathToUtf8(path) + " could not be read");
    return lines;
}

}  // namespace

bool lf_isStockSceneryFolder(std::string_view text) { return lf_containsAny(text, kStockFolders); }

bool lf_isSceneryAreaLine(std::string_view line) {
    std::string lower = gf_trim(line);
    if (lower.empty() || lower.front() != '[') return false;
    // The cast to unsigned char keeps std::tolower defined for bytes above 127. Example:
    // "[Area.012]" becomes "[area.012]" and matches; "[General]" does not.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("area.") != std::string::npos;
}

std::optional<fs::path> lf_sceneryCfgPath() { return lf_simListPath("scenery.cfg"); }
std::optional<fs::path> lf_sceneryAddOnsXmlPath() { return lf_simListPath("scenery_add-ons.xml"); }

void lf_readSceneryCfgArea(const std::vector<std::string>& lines, const std::string& simInstallPath,
                           SceneryFolderList& folders) {
    // Example: a section with "Active=TRUE" is active; one with "Active=FALSE" is not, because no
    // line holds both a key and a true value.
    const bool active = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return lf_containsAny(line, kActiveKey) && lf_containsAny(line, kTrueValue);
    });
    if (!active) return;
    for (const std::string& line : lines) {
        if (!lf_containsAny(line, kLocalKey) || lf_isStockSceneryFolder(line)) continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        // Example: "Local=Addon Scenery\X" gives "Addon Scenery\X", which is then joined to the
        // install path.
        std::string path = gf_trim(std::string_view(line).substr(equals + 1));
        if (path.find(kAbsoluteMark) == std::string::npos)
            path = gf_pathToUtf8(gf_pathFromUtf8(simInstallPath) / gf_pathFromUtf8(path));
        // Paths inside the simulator's stock airport scenery are dropped after joining, so
        // relative ones are tested as full paths.
        if (gf_containsStockAirportsPath(path)) continue;
        gf_logLine("      found:" + path);
        folders.push_back(std::move(path));
    }
}

void lf_readSceneryCfgFile(const fs::path& sceneryCfg, const std::string& simInstallPath,
                           SceneryFolderList& folders) {
    gf_logLine("\\nReading: " + gf_pathToUtf8(sceneryCfg) + " for airport add-ons ...");
    const size_t before = folders.size();
    bool read = false;
    const std::vector<std::string> lines = lf_readListLines(sceneryCfg, read);
    // Lines before the first section header are ignored; each new header hands the collected
    // section to lf_readSceneryCfgArea before the next one starts.
    bool inArea = false;
    std::vector<std::string> area;
    for (const std::string& line : lines) {
        if (lf_isSceneryAreaLine(line)) {
            if (inArea && !area.empty()) lf_readSceneryCfgArea(area, simInstallPath, folders);
            area.clear();
            inArea = true;
        } else if (inArea && !lf_containsAny(line, kAreaDropped)) {
            area.push_back(gf_trim(line));
        }
    }
    // The last section has no header after it, so it is flushed here.
    if (inArea && !area.empty()) lf_readSceneryCfgArea(area, simInstallPath, folders);
    // The count covers only what this file added, measured against the list size on entry.
    gf_logLine(fmt::format("{} scenery add-on paths found\n", folders.size() - before));
}

void lf_readSceneryAddOnsXmlFile(const fs::path& sceneryAddOnsXml, SceneryFolderList& folders) {
    gf_logLine("\\nReading " + gf_pathToUtf8(sceneryAddOnsXml) + " for add-on airport ...");
    const size_t before = folders.size();
    bool read = false;
    for (const std::string& line : lf_readListLines(sceneryAddOnsXml, read)) {
        std::string path = gf_extractPathElement(line);
        if (path.empty()) continue;
        gf_logLine("found path:" + path);
        folders.push_back(std::move(path));
    }
    gf_logLine(fmt::format("{} scenery add-on paths found\n", folders.size() - before));
}

void lf_readSceneryCfg(SceneryFolderList& folders) {
    const std::optional<fs::path> path = lf_sceneryCfgPath();
    if (!path) {
        gf_logMarked("The program-data folder is unknown: scenery.cfg not read");
        return;
    }
    lf_readSceneryCfgFile(*path, SIM_INSTALL_PATH.value(), folders);
}

void lf_readSceneryAddOnsXml(SceneryFolderList& folders) {
    const std::optional<fs::path> path = lf_sceneryAddOnsXmlPath();
    if (!path) {
        gf_logMarked("The program-data folder is unknown: scenery_add-ons.xml not read");
        return;
    }
    lf_readSceneryAddOnsXmlFile(*path, folders);
}

}  // namespace vorn
