#include "aircraft/addon_discovery.h"

#include <array>
#include <exception>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "core/log.h"
#include "core/number_text.h"
#include "core/path_element.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/sim_version.h"
#include "core/text_file.h"
#include "core/text_split.h"

namespace vorn {

namespace fs = std::filesystem;

namespace {

// Where the program-data folder lies on a standard system.
constexpr std::string_view kDefaultProgramData = "C:\\ProgramData";

constexpr std::array<std::string_view, 2> kPackageHeader{"Package", "PACKAGE"};
constexpr std::array<std::string_view, 2> kPackageDropped{"Required", "REQUIRED"};
constexpr std::array<std::string_view, 3> kPathKey{"Path", "PATH", "path"};
constexpr std::array<std::string_view, 4> kSimObjectsCategory{"SimObjects", "SIMOBJECTS", "Simobjects", "simobjects"};
// Add-ons whose SimObjects hold no aircraft liveries.
constexpr std::array<std::string_view, 2> kSkippedAddOns{"Lights Reborn", "Aerosoft Geneva Professional"};
constexpr std::array<std::string_view, 2> kEntryHeader{"Entry", "ENTRY"};
constexpr std::array<std::string_view, 2> kEntryDropped{"Title", "Required"};
// The simulator's own SimObjects categories: its stock aircraft are not scanned.
constexpr std::array<std::string_view, 10> kStockCategories{"Airplanes", "Avatars",  "Rotorcraft", "GroundVehicles",
                                                            "Boats",     "Animals",  "Misc",       "Submersible",
                                                            "Weapons",   "Countermeasures"};

template <size_t N>
bool lf_containsAny(std::string_view line, const std::array<std::string_view, N>& needles) {
    for (std::string_view needle : needles)
        if (line.find(needle) != std::string_view::npos) return true;
    return false;
}

bool lf_contains(std::string_view line, std::string_view needle) { return line.find(needle) != std::string_view::npos; }

// The text after the first "=", trimmed; no value without "=".
std::optional<std::string> lf_valueAfterEquals(std::string_view line) {
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return gf_trim(line.substr(equals + 1));
}

// True when the file exists; a status error other than "not found" is thrown.
bool lf_existsOrThrow(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found) return false;
    if (ec) throw fs::filesystem_error("status", path, ec);
    return true;
}

std::vector<std::string> lf_reservedLines() {
    std::vector<std::string> lines;
    lines.reserve(kSimListFileLineReserve);
    return lines;
}

}  // namespace

fs::path lf_addOnsCfgPath() { return gf_simSettingsFolderBelow(gf_getAppDataPath()) / "add-ons.cfg"; }

fs::path lf_simobjectsCfgPath() {
    const fs::path programData = lf_queryProgramDataPath().value_or(gf_pathFromUtf8(kDefaultProgramData));
    return gf_simSettingsFolderBelow(programData) / "simobjects.cfg";
}

void lf_readAddOnPaths(const std::vector<std::string>& lines, std::vector<std::string>& packagePaths) {
    for (const std::string& line : lines) {
        if (!lf_containsAny(line, kPathKey)) continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        gf_logLine("path found:" + line.substr(equals + 1));
        packagePaths.push_back(gf_trim(std::string_view(line).substr(equals + 1)));
    }
}

void lf_readAddOnXml(const fs::path& addOnXml, LiveryFolderList& folders) {
    const std::string xmlText = gf_pathToUtf8(addOnXml);
    gf_logLine("   exploring " + xmlText);
    std::vector<std::string> lines = lf_reservedLines();
    if (!gf_readExtTextFileToStringVector(addOnXml, lines)) {
        gf_logLine(xmlText + " not found!");
        return;
    }
    // The folder stands on the line right after the one naming the category;
    // that line is used up even when it holds no Path element.
    bool pathExpected = false;
    for (const std::string& line : lines) {
        if (!pathExpected) {
            pathExpected = lf_containsAny(line, kSimObjectsCategory);
            continue;
        }
        pathExpected = false;
        const std::string element = gf_extractPathElement(line);
        if (element.empty() || lf_containsAny(element, kSkippedAddOns)) continue;
        gf_logLine("      Simobjects found:" + element);
        // A relative folder is relative to the add-on's own folder, as the
        // simulator takes it.
        fs::path folder = gf_pathFromUtf8(element);
        if (folder.is_relative()) folder = addOnXml.parent_path() / folder;
        folders.push_back(gf_pathToUtf8(folder));
    }
}

void lf_readAddOnsCfgFile(const fs::path& addOnsCfg, LiveryFolderList& folders) {
    const std::string cfgText = gf_pathToUtf8(addOnsCfg);
    gf_logLine("\nReading " + cfgText + " for AI add-on packages...");
    const size_t sizeBefore = folders.size();

    std::vector<std::string> lines = lf_reservedLines();
    if (!gf_readExtTextFileToStringVector(addOnsCfg, lines)) {
        gf_logLine(cfgText + " not found!");
    } else {
        std::vector<std::string> packagePaths;
        std::vector<std::string> pending;
        bool inPackage = false;
        for (const std::string& line : lines) {
            if (lf_containsAny(line, kPackageHeader)) {
                if (!pending.empty()) lf_readAddOnPaths(pending, packagePaths);
                pending.clear();
                inPackage = true;
            } else if (inPackage && !lf_containsAny(line, kPackageDropped)) {
                pending.push_back(line);
            }
        }
        if (inPackage) lf_readAddOnPaths(pending, packagePaths);

        for (const std::string& packagePath : packagePaths) {
            const fs::path addOnXml = gf_pathFromUtf8(packagePath) / "add-on.xml";
            if (!lf_existsOrThrow(addOnXml)) continue;
            lf_readAddOnXml(addOnXml, folders);
        }
    }
    const size_t found = folders.size() - sizeBefore;
    gf_logLine(fmt::format("{} AI add-on package{} found", found, gf_pluralSuffix(found)));
}

void lf_readP3DAddOnsAircraft(LiveryFolderList& folders) {
    try {
        lf_readAddOnsCfgFile(lf_addOnsCfgPath(), folders);
    } catch (const std::exception& e) {
        gf_logMarked(
            fmt::format("sys error exception {} in {}, no AI add-on packages found", e.what(), "lf_readP3DAddOnsAircraft"));
    }
}

void lf_readSimObjectsFolders(const std::vector<std::string>& lines, LiveryFolderList& folders) {
    for (const std::string& line : lines) {
        if (!lf_containsAny(line, kPathKey)) continue;
        if (!lf_contains(line, "SimObjects")) {
            // An add-on's own folder, taken as it stands.
            if (std::optional<std::string> value = lf_valueAfterEquals(line)) folders.push_back(std::move(*value));
        } else if (!lf_containsAny(line, kStockCategories)) {
            // A SimObjects folder of the simulator's installation.
            if (std::optional<std::string> value = lf_valueAfterEquals(line))
                folders.push_back(gf_pathToUtf8(gf_pathFromUtf8(SIM_INSTALL_PATH.value()) / gf_pathFromUtf8(*value)));
        }
    }
}

void lf_readSimobjectsCfgFile(const fs::path& simobjectsCfg, LiveryFolderList& folders) {
    if (!lf_existsOrThrow(simobjectsCfg)) return;
    const std::string cfgText = gf_pathToUtf8(simobjectsCfg);
    gf_logLine("\nReading " + cfgText + " for AI add-on packages...");
    const size_t sizeBefore = folders.size();

    std::vector<std::string> lines = lf_reservedLines();
    if (!gf_readExtTextFileToStringVector(simobjectsCfg, lines)) {
        gf_logLine(cfgText + " not found!");
        return;
    }
    std::vector<std::string> pending;
    bool inEntry = false;
    for (const std::string& line : lines) {
        if (lf_containsAny(line, kEntryHeader)) {
            if (!pending.empty()) lf_readSimObjectsFolders(pending, folders);
            pending.clear();
            inEntry = true;
        } else if (inEntry && !lf_containsAny(line, kEntryDropped)) {
            pending.push_back(line);
        }
    }
    if (!pending.empty()) lf_readSimObjectsFolders(pending, folders);
    gf_logLine(fmt::format("{} AI add-on packages found", folders.size() - sizeBefore));
}

void lf_readSimobjectsCfg(LiveryFolderList& folders) { lf_readSimobjectsCfgFile(lf_simobjectsCfgPath(), folders); }

}  // namespace vorn
