/*
 * Turns one aircraft.cfg into livery records. lf_searchLiveriesinFile checks that the file exists,
 * reads it in its detected charset, validates the section numbers, resolves the aircraft type from
 * atc_model and cuts the file into sections. Each section is trimmed, walked by lf_walkSection for
 * its first values, and checked by lf_sectionLivery for folders, title and airline before
 * lf_newLiveryData claims its title. One ProbeMemoScope spans the whole file, so repeated folder
 * checks reach the file system once, and exceptions are caught both per section and per file.
 */
#include "aircraft/fltsim_section.h"

#include <exception>

#include <fmt/format.h>

#include "aircraft/aircraft_database.h"
#include "aircraft/cfg_keys.h"
#include "aircraft/cfg_sections.h"
#include "aircraft/dbase_regcodes.h"
#include "aircraft/file_probe.h"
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

// Room for the lines of one aircraft.cfg.
constexpr std::size_t kCfgLinesReserve = 4048;
// The longest each comma field of an atc_id may be.
constexpr std::size_t kMaxAtcIdLength = 12;

// An airline code of four characters ending in 'X' or 'C' names its airline
// by the first three.
void lf_cutAirlineSuffix(std::string& code) {
    // Example: "AALX" becomes "AAL"; "AALB" and "AAL" stay.
    if (code.size() == 4 && (code[3] == 'X' || code[3] == 'C')) code.resize(3);
}

// The livery from the section's values, or the reason why none.
std::vector<LiveryData> lf_sectionLivery(int32_t folderIndex, SectionValues& v, const std::string& type,
                                         const std::string& header, const fs::path& folder,
                                         const std::string& folderText) {
    std::vector<LiveryData> result;
    const fs::path modelFolder = folder / gf_pathFromUtf8("model." + v.model);
    // The folders model.<model> and texture.<texture> and the file <sim>.air must all exist beside
    // the cfg, or the section gives nothing; the report names the model folder only.
    if (!gf_probeIsDirectory(modelFolder) || !gf_probeIsDirectory(folder / gf_pathFromUtf8("texture." + v.texture)) ||
        !gf_probeIsRegularFile(folder / gf_pathFromUtf8(v.sim + ".air"))) {
        lf_reportIncompleteSection(
            fmt::format("{} or related path does not exist: {}", gf_pathToUtf8(modelFolder), header));
        return result;
    }
    if (v.title.empty()) {
        lf_reportIncompleteSection(fmt::format("{} {} misses title", folderText, header));
        return result;
    }
    // Such titles are dropped without a report.
    if (lf_isDontUseTitle(v.title)) return result;
    // With "ZZZ" the registration is dropped, and the airline, being set, skips the fallback
    // below.
    if (v.airline == "ZZZ") v.atcId.clear();
    if (v.airline.empty()) {
        const bool heavy = gf_getTypeCategory(type) == SizeCategory::Heavy;
        // Without an airline, heavy types need a registration; lighter ones become "PVT" and take
        // any registration key found in the title, or none.
        if (v.atcId.empty()) {
            if (heavy) {
                lf_reportIncompleteSection(fmt::format("'{}' '{}' has no airline and no regcode info", folderText, header));
                return result;
            }
            v.airline = "PVT";
            v.atcId = gf_findRegcodeInTitle(v.title).value_or("");
        } else {
            // A record without an airline tells nothing of the livery's airline.
            const std::optional<RegcodeRecord> record = gf_findDbaseRegcode(v.atcId);
            // With a registration the database airline is taken; failing that, heavy types are
            // rejected and lighter ones become "PVT", keeping the registration.
            if (record && !record->airl.empty()) {
                v.airline = record->airl;
            } else if (heavy) {
                lf_reportIncompleteSection(
                    fmt::format("'{}' '{}' has no airline and regcode not in dbase", folderText, header));
                return result;
            } else {
                v.airline = "PVT";
            }
        }
    }
    // parkingTypes was upper-cased in the walk, so "gate,cargo" counts as cargo.
    const bool cargo = v.parkingTypes.find("CARGO") != std::string::npos;
    // Copied because the title is moved into the record but still named by the duplicate report.
    const std::string title = v.title;
    std::optional<LiveryData> livery =
        lf_newLiveryData(folderIndex, std::move(v.airline), type, !cargo, std::move(v.title), std::move(v.atcId));
    if (livery)
        result.push_back(std::move(*livery));
    else
        lf_reportIncompleteSection(fmt::format("{} {} title '{}' already exists", folderText, header, title));
    return result;
}

}  // namespace

// Takes the first value of each key, line by line, setting only keys still empty; once a key has a
// value, a later line naming it rejects the whole section. The title duplicate test needs a full
// key line, the others only a case-sensitive substring anywhere, comments included. Each matched
// line moves on with continue, so one line feeds at most one key.
SectionWalk lf_walkSection(const std::vector<std::string>& section, SectionValues& v, CfgKind kind,
                           const std::string& pathText, const std::string& folderText) {
    const std::string& header = section.front();
    const auto reject = [&](std::string line) {
        lf_reportIncompleteSection(line);
        return SectionWalk::Rejected;
    };
    for (const std::string& line : section) {
        std::string value;
        if (v.title.empty()) {
            if (lf_readTitle(line, value)) {
                v.title = gf_trim(value);
                continue;
            }
        } else if (!lf_matchKeyValue(line, "title").empty()) {
            return reject(fmt::format("{} {} has more than one title key", folderText, header));
        }

        if (kind == CfgKind::Ordinary) {
            if (v.airline.empty()) {
                if (lf_readAtcParkingCodes(line, value)) {
                    gf_splitLineTrim(value);
                    lf_cutAirlineSuffix(value);
                    // A known code becomes the airline; "RFO" drops the section with no report; an
                    // unknown one is reported and the airline stays empty, so a later
                    // atc_parking_codes line is read again rather than counted as a duplicate.
                    if (gf_isKnownAirline(value))
                        v.airline = value;
                    else if (value == "RFO")
                        return SectionWalk::Dropped;
                    else
                        lf_reportInvalidAirline(value, pathText, header);
                    continue;
                }
            } else if (lf_hasAtcParkingCodesKey(line)) {
                return reject(fmt::format("{} {} has more than one atc_parking_codes key", folderText, header));
            }
        }

        if (v.parkingTypes.empty()) {
            if (lf_readAtcParkingTypes(line, value)) {
                gf_splitLineTrim(value);
                lf_upperAscii(value);
                v.parkingTypes = value;
                continue;
            }
        } else if (lf_hasAtcParkingTypesKey(line)) {
            return reject(fmt::format("{} {} has more than one atc_parking_types key", folderText, header));
        }

        if (v.atcId.empty()) {
            if (lf_readAtcId(line, value)) {
                // In an ordinary file a ';' starts a comment.
                const std::string_view checked = kind == CfgKind::Ordinary
                                                     ? std::string_view(value).substr(0, value.find(';'))
                                                     : std::string_view(value);
                std::string atcId;
                // A valid list of several registrations leaves atcId empty, so a later atc_id line
                // is read again rather than rejected.
                if (lf_checkAtcId(checked, atcId))
                    v.atcId = atcId;
                else
                    lf_reportIncompleteSection(fmt::format("invalid atc_id={} in{} {}", checked,
                                                           kind == CfgKind::Ordinary ? ":" : "", v.title));
                continue;
            }
        } else if (lf_hasAtcIdKey(line)) {
            return reject(fmt::format("{}, {}, has more than one atc_id key", folderText, header));
        }

        // The readers change their output only on a match, so these keep the first value.
        if (v.model.empty() && lf_readModel(line, v.model)) continue;
        if (v.sim.empty() && lf_readSim(line, v.sim)) continue;
        if (v.texture.empty()) lf_readTexture(line, v.texture);
    }
    return SectionWalk::Complete;
}

fs::path lf_cfgFolder(const fs::path& path) {
#ifdef _WIN32
    constexpr std::string_view kSeparators = "\\/";
#else
    constexpr std::string_view kSeparators = "/";
#endif
    const std::string text = gf_pathToUtf8(path);
    const std::size_t last = text.find_last_of(kSeparators);
    // Example: "C:\A\aircraft.cfg" gives "C:\A" on Windows; a bare file name gives an empty
    // folder.
    return last == std::string::npos ? fs::path() : gf_pathFromUtf8(std::string_view(text).substr(0, last));
}

void lf_dropTrailingCommentLines(std::vector<std::string>& section) {
    while (!section.empty() && (section.back().empty() || section.back().starts_with("//"))) section.pop_back();
}

bool lf_checkAtcId(std::string_view value, std::string& atcId) {
    // Every field must be non-empty, at most 12 long and free of '*': "N1, N2" passes with an
    // empty atcId, while "A,,B" fails.
    const std::vector<std::string> fields = gf_splitTrim(value, ',');
    if (fields.empty()) return false;
    for (const std::string& field : fields)
        if (field.empty() || field.size() > kMaxAtcIdLength || field.find('*') != std::string::npos) return false;
    if (fields.size() == 1)
        atcId = fields.front();
    else
        atcId.clear();
    return true;
}

std::optional<LiveryData> lf_newLiveryData(int32_t folderIndex, std::string airline, std::string type, bool notCargo,
                                           std::string title, std::string atcId) {
    // lf_takeTitle must accept the title first; a refused one, which the caller reports as already
    // existing, gives no record.
    if (!lf_takeTitle(title)) return std::nullopt;
    LiveryData livery;
    livery.airl = std::move(airline);
    livery.type = std::move(type);
    livery.title = std::move(title);
    livery.atcid = std::move(atcId);
    livery.folderIndex = folderIndex;
    livery.cargo = !notCargo;
    return livery;
}

std::vector<LiveryData> lf_procesFltSimSection(int32_t folderIndex, std::vector<std::string>& section,
                                               const std::string& type, const fs::path& path, const fs::path& folder) {
    const std::string pathText = gf_pathToUtf8(path);
    try {
        lf_dropTrailingCommentLines(section);
        if (section.empty()) return {};
        const std::string folderText = gf_pathToUtf8(folder);
        const std::string& header = section.front();
        SectionValues values;
        const SectionWalk walk = lf_walkSection(section, values, CfgKind::Ordinary, pathText, folderText);
        // Dropped ends quietly; the missing-airline report below is written even for sections then
        // Rejected, or later given "PVT" or a database airline.
        if (walk == SectionWalk::Dropped) return {};
        if (values.airline.empty())
            lf_reportIncompleteSection(
                fmt::format("{} {} icao_airline is missing, or it has invalid info ", pathText, header));
        if (walk == SectionWalk::Rejected) return {};
        return lf_sectionLivery(folderIndex, values, type, header, folder, folderText);
    } catch (const std::exception& e) {
        gf_logLine(fmt::format("Exception in lf_procesFltSimSection: {}, file: {}", e.what(), pathText));
        return {};
    }
}

std::string lf_fixAtcModel(const fs::path& path, const std::vector<std::string>& lines) {
    std::string model;
    // The first atc_model line anywhere in the file counts, not only one in [General].
    for (const std::string& line : lines) {
        model = lf_readAtcModel(line);
        if (!model.empty()) break;
    }
    const std::string pathText = gf_pathToUtf8(path);
    if (model.empty()) {
        lf_reportInvalidCfgFile("Line atc_model= is missing in [General] section of " + pathText);
        return {};
    }
    if (gf_isKnownType(model)) return model;
    // An unknown type found in typeFixes is replaced and reported; any other leaves the file
    // without a type and so without liveries.
    if (const auto fix = typeFixes.find(model); fix != typeFixes.end()) {
        lf_reportFix(fmt::format("Model fix: {} found in {} changed into {}", model, pathText, fix->second));
        return fix->second;
    }
    lf_reportInvalidModel(model, pathText);
    return {};
}

std::vector<LiveryData> lf_searchLiveriesinFile(int32_t folderIndex, const fs::path& path) {
    // Declared outside the try, so the slot lives through the catch as well.
    const ScanTaskSlot slot;
    std::vector<LiveryData> result;
    try {
        // Inside the try, so the memo ends before logging; it covers the reading and every section
        // of this file.
        const ProbeMemoScope probeMemo;
        if (!gf_probeExists(path)) return result;
        const fs::path folder = lf_cfgFolder(path);
        const int charset = gf_detectCharset(path);
        if (charset == kCharsetUnknown) return result;
        std::vector<std::string> lines;
        lines.reserve(kCfgLinesReserve);
        if (!lf_readTextWithCharset(charset, path, lines)) return result;
        if (!lf_readFltSimSections(lines, path)) return result;
        const std::string type = lf_fixAtcModel(path, lines);
        if (type.empty()) return result;
        // result is assigned only here, so an exception anywhere leaves it empty.
        result = lf_splitFltSimSections(folderIndex, lines, type, path, folder);
    } catch (const std::exception& e) {
        try {
            // The inner catch keeps a failure while logging from leaving the function.
            gf_logLine(fmt::format("Exception in lf_searchLiveriesinFile {}: {}", gf_pathToUtf8(path), e.what()));
        } catch (...) {
        }
    }
    return result;
}

}  // namespace vorn
