/*
 * Reads a learned park file with pugixml into a LearnedRecord, then applies it to the stands. A
 * handmade file's stands replace the stands; otherwise its manual stands are appended and its
 * learned stands are merged by name into the park file's stands. The whole file is read and
 * checked before anything changes, and lf_applyLearnedRecord keeps the original as a numbered copy
 * before touching the settings or stands. A file that cannot be loaded, lacks its meta block or
 * throws while being read is kept through lf_keepUnusedLearnedFile. When that copy itself fails,
 * learnedFileNotKept is set for gf_saveApf to see. gf_qualityFactor scores the options of the
 * resulting stands.
 */
#include "airports/learned_park_file.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <exception>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

#include <fmt/format.h>
#include <gsl/narrow>
#include <pugixml.hpp>

#include "airports/learned_settings.h"
#include "airports/park_file.h"
#include "airports/stand_options.h"
#include "core/file_replace.h"
#include "core/log.h"
#include "core/panel/status_line.h"
#include "core/paths.h"

namespace vorn {

namespace fs = std::filesystem;

// Set only in lf_readLearned's catch, when keeping the copy throws; gf_saveApf then writes
// nothing.
bool learnedFileNotKept = false;

namespace {

// A latitude and a longitude both within this many degrees of zero count as no position.
constexpr double kNoPositionDegrees = 0.0001;
// Radius bounds in nm that choose a stand's weight in gf_qualityFactor: up to 7 weighs 0.3, up to
// 10 weighs 1.5, and anything larger weighs 1.0.
constexpr double kLargeStandNm = 7.0;
constexpr double kHugeStandNm = 10.0;
constexpr double kSmallStandWeight = 0.3;
constexpr double kLargeStandWeight = 1.5;
constexpr double kHugeStandWeight = 1.0;
// Score parts per stand and kind: 20 per option capped at 4000, 10000 for having any, 100 per
// weekday, and 2 per half-hour bit capped at 600 bits. The weighted mean times 0.00625 gives the
// rating.
constexpr int64_t kPointsPerOption = 20;
constexpr int64_t kMaxOptionPoints = 4000;
constexpr int64_t kPointsForOptions = 10000;
constexpr int64_t kPointsPerWeekday = 100;
constexpr int64_t kPointsPerHalfHour = 2;
constexpr int64_t kMaxCountedHalfHours = 600;
constexpr double kScoreToRating = 0.00625;
constexpr int32_t kMaxRating = 100;
// The further names a learned file that is not used may be kept under when
// its "0" copy holds other content: "0-1" up to "0-99" before its extension.
constexpr uint32_t kMaxFurtherUnusedCopies = 99;
// The bytes compared at a time when a copy is checked for the same content.
constexpr size_t kCompareChunkBytes = 64 * 1024;

// A manual stand of a learned file: made by hand at the airport.
struct ManualStand {
    std::string id;
    bool missesAttributes = false;  // no position or no radius
    // Empty when attributes are missing or lf_readParkpos reports failure.
    std::optional<ParkStand> stand;
};

// The manual flag tells which member holds the content; the other member stays default.
struct LearnedItem {
    bool manual = false;
    ManualStand manualStand;
    LearnedStand learned;
};

// A learned file read whole and checked.
struct LearnedRecord {
    std::string airportName;
    LearnedSettings settings;
    // Set when the file has the handmade parameter; lf_readLearnedRecord and lf_applyLearnedRecord
    // branch on its presence.
    std::optional<bool> handmade;
    std::vector<ParkStand> handmadeStands;
    size_t handmadeSkipped = 0;  // stands and options of the handmade file that were not read
    // Filled only for a file without the handmade parameter.
    std::vector<LearnedItem> items;
};

// Returns an item for every parkpos. A manual parkpos is read as a whole stand through
// lf_readParkpos. Any other parkpos carries only its radius and cargo changes and its options,
// which lf_mergeLearnedStand later folds into the park file's stand with that id.
std::optional<LearnedItem> lf_readLearnedItem(const pugi::xml_node& parkpos, std::string_view file) {
    LearnedItem item;
    const std::string id = parkpos.attribute("id").as_string();
    if (parkpos.attribute("manual").as_bool()) {
        item.manual = true;
        item.manualStand.id = id;
        const double lat = parkpos.attribute("latitude").as_double();
        const double lon = parkpos.attribute("longitude").as_double();
        // A radius of exactly 0, or a position within kNoPositionDegrees of 0,0, marks the stand
        // unusable; latitude 0 with longitude 5 still counts as a position.
        item.manualStand.missesAttributes =
            (std::fabs(lat) <= kNoPositionDegrees && std::fabs(lon) <= kNoPositionDegrees) ||
            parkpos.attribute("radius").as_double() == 0.0;
        std::vector<ParkStand> read;
        if (!item.manualStand.missesAttributes && lf_readParkpos(parkpos, id, 0, read, file))
            item.manualStand.stand = std::move(read.front());
        return item;
    }
    LearnedStand& learned = item.learned;
    learned.id = id;
    learned.radiusChange = parkpos.attribute("radius_change").as_bool();
    if (learned.radiusChange) {
        const double radius = parkpos.attribute("radius").as_double();
        if (const std::string fault = gf_standRadiusFault(radius); fault.empty()) {
            // The attribute is scaled by kNauticalMilesPerMeter only after gf_standRadiusFault has
            // returned no fault.
            learned.radiusNm = radius * kNauticalMilesPerMeter;
        } else {
            // Only the radius change is unusable: the stand keeps its radius and still learns its options.
            gf_logMarked(fmt::format("{}: stand '{}': radius change skipped: {}", file, id, fault));
            learned.radiusChange = false;
        }
    }
    learned.cargoChange = parkpos.attribute("cargo_change").as_bool();
    learned.cargo = parkpos.attribute("cargo").as_bool();
    const auto opts = parkpos.children("opt");
    learned.options.reserve(static_cast<size_t>(std::distance(opts.begin(), opts.end())));
    // Options that lf_readOption rejects are dropped; the reserve counts every opt element, so it
    // may be larger than needed.
    for (const pugi::xml_node opt : opts)
        if (std::optional<StandOption> option = lf_readOption(opt, 0, 0, file, id))
            learned.options.push_back(std::move(*option));
    return item;
}

// Reads everything the merge needs; throws for a repeated id of a handmade file.
LearnedRecord lf_readLearnedRecord(const pugi::xml_document& document, std::string_view file) {
    LearnedRecord record;
    record.airportName = lf_apfStringParameter(document, "airport_name").value_or(std::string());
    record.settings = lf_readLearnedSettings(document);
    record.handmade = lf_apfBoolParameter(document, "handmade");
    // A handmade file keeps its stands whole and reads no learned items. The counting below finds
    // how many of its parkpos and opt elements did not become stands or options.
    if (record.handmade) {
        lf_readParkpositions(document, 1, record.handmadeStands, file);
        size_t elements = 0;
        for (const pugi::xml_node parkpos : document.child("parkpositions").children("parkpos")) {
            ++elements;
            for ([[maybe_unused]] const pugi::xml_node opt : parkpos.children("opt")) ++elements;
        }
        size_t read = record.handmadeStands.size();
        for (const ParkStand& stand : record.handmadeStands) read += stand.options.size();
        // Example: 3 parkpos with 2 opt each make 9 elements; if one stand is not read, 2 stands
        // and 4 options are, so 3 are skipped. The guard keeps the unsigned result from wrapping
        // when more were read than counted.
        record.handmadeSkipped = elements > read ? elements - read : 0;
        return record;
    }
    const auto parkpositions = document.child("parkpositions").children("parkpos");
    record.items.reserve(static_cast<size_t>(std::distance(parkpositions.begin(), parkpositions.end())));
    for (const pugi::xml_node parkpos : parkpositions)
        if (std::optional<LearnedItem> item = lf_readLearnedItem(parkpos, file)) record.items.push_back(std::move(*item));
    return record;
}

// The first stand of each name, by its index.
using StandsByName = std::unordered_map<std::string, size_t>;

StandsByName lf_standsByName(const std::vector<ParkStand>& stands) {
    StandsByName byName;
    byName.reserve(stands.size());
    // emplace leaves an existing key alone, so a later stand with a repeated name does not
    // displace the first.
    for (size_t i = 0; i < stands.size(); ++i) byName.emplace(stands[i].name, i);
    return byName;
}

// Whether two files hold the same bytes; false when either cannot be read.
bool lf_sameFileContent(const fs::path& a, const fs::path& b) {
    // The error_code overloads keep a missing or unreadable file from throwing, and a size
    // mismatch gives the answer without opening either file.
    std::error_code error;
    const uintmax_t sizeA = fs::file_size(a, error);
    if (error) return false;
    const uintmax_t sizeB = fs::file_size(b, error);
    if (error || sizeA != sizeB) return false;
    std::ifstream inA(a, std::ios::binary);
    std::ifstream inB(b, std::ios::binary);
    if (!inA || !inB) return false;
    std::string chunkA(kCompareChunkBytes, '\0');
    std::string chunkB(kCompareChunkBytes, '\0');
    // Compares in chunks of at most 64 KiB, so a 150 KiB file is compared as 64, 64 and 22 KiB; a
    // short read counts as different.
    for (uintmax_t left = sizeA; left > 0;) {
        const auto count = static_cast<std::streamsize>(std::min<uintmax_t>(left, kCompareChunkBytes));
        if (!inA.read(chunkA.data(), count) || !inB.read(chunkB.data(), count)) return false;
        if (chunkA.compare(0, static_cast<size_t>(count), chunkB, 0, static_cast<size_t>(count)) != 0) return false;
        left -= static_cast<uintmax_t>(count);
    }
    return true;
}

// Where a learned file that is not used is kept.
struct KeptCopy {
    fs::path path;              // empty when there is no file or no name for a copy
    bool alreadyThere = false;  // a copy of the same content was there: none was made
};

// Keeps a learned file that is not used as its "0" copy, whole: through a
// temporary file that then takes the copy's name. A copy that holds the same
// content already is not made again; one that holds other content (the user
// may have mended it) is never replaced: the file is then kept under the
// first free further name. Throws when every name holds other content.
KeptCopy lf_keepUnusedLearnedFile(const fs::path& path) {
    // A path without an extension has no copy name, and a missing source leaves nothing to keep;
    // both return an empty path.
    const fs::path first = gf_unusedLearnedCopyPath(path);
    if (first.empty()) return {};
    std::error_code error;
    if (!fs::exists(path, error)) return {};
    fs::path copy;
    bool made = false;  // a copy of the same content is there
    // Tries the name 0 and the names 0-1 up to 0-99, 100 in all. The first free name is
    // remembered, but the scan goes on because a later name may already hold the same content.
    // Example: EDDF0.xml holds other content, EDDF0-1.xml is free and EDDF0-2.xml is the same;
    // nothing is written and EDDF0-2.xml is reported.
    for (uint32_t number = 0; number <= kMaxFurtherUnusedCopies; ++number) {
        const fs::path candidate = gf_unusedLearnedCopyPath(path, number);
        const bool exists = fs::exists(candidate, error);
        // A failed exists check cannot tell a free name from a taken one, so it throws instead of
        // treating the name as free.
        if (error) throw fs::filesystem_error("exists", candidate, error);
        if (exists && lf_sameFileContent(path, candidate)) {
            copy = candidate;
            made = true;
            break;
        }
        if (!exists && copy.empty()) copy = candidate;
    }
    if (copy.empty())
        throw std::runtime_error(fmt::format("{}: no free name to keep it beside itself, '{}' and its {} further "
                                             "copies hold other content",
                                             gf_pathToUtf8(path), gf_pathToUtf8(first), kMaxFurtherUnusedCopies));
    if (copy != first)
        gf_logMarked(fmt::format("'{}' holds other content and is kept as it is; {} is kept as '{}'",
                                 gf_pathToUtf8(first), gf_pathToUtf8(path), gf_pathToUtf8(copy)));
    if (made) return {copy, true};
    // On any failure the temporary file is removed and the error is rethrown to the caller.
    const fs::path temp = gf_tempPathBeside(copy);
    try {
        gf_copyFileReplace(path, temp);
        gf_replaceFile(temp, copy);
    } catch (...) {
        fs::remove(temp, error);
        throw;
    }
    // What a copy killed midway in an earlier run left beside it.
    gf_removeStaleTempFiles(copy);
    return {copy, false};
}

// How the log names the copy a learned file that is not used is kept as.
std::string lf_keptCopyText(const KeptCopy& copy) {
    if (copy.path.empty()) return "not saved: no file or no name for a copy";
    return fmt::format("{}saved as '{}'", copy.alreadyThere ? "already " : "", gf_pathToUtf8(copy.path));
}

// Keeps the original copy first, so a throw while keeping leaves the settings and stands
// unchanged. An airport name that differs from the archived park file only causes a warning. A
// handmade record replaces the stands. Otherwise each manual stand is appended when its id names
// no stand yet, and each learned stand is merged into the stand its id names.
void lf_applyLearnedRecord(LearnedRecord& record, const ParkFileInfo& info, std::vector<ParkStand>& stands,
                           bool& handmade, const fs::path& path) {
    const std::string file = gf_pathToUtf8(path);
    // The next save writes a handmade file from the stands read: the original
    // is kept first with what could not be read, for the user to mend.
    const bool keep = record.handmade && record.handmadeSkipped > 0;
    const fs::path copy = keep ? lf_keepUnusedLearnedFile(path).path : fs::path();
    if (record.airportName != info.airportName)
        gf_setStatusLine(fmt::format("Warning: learned file airport name: '{}' differs from archived file airport "
                                     "name: '{}'",
                                     record.airportName, info.airportName),
                         true);
    lf_applyLearnedSettings(record.settings);
    if (record.handmade) {
        handmade = true;
        stands = std::move(record.handmadeStands);
        gf_logIndented(fmt::format("{:24}: {}", "handmade", *record.handmade ? "true" : "false"));
        if (keep)
            gf_setStatusLine(fmt::format("{}: {} of its stands and options could not be read, the file is kept as "
                                         "'{}'",
                                         file, record.handmadeSkipped, gf_pathToUtf8(copy)),
                             true);
        return;
    }
    handmade = false;
    StandsByName byName = lf_standsByName(stands);
    for (LearnedItem& item : record.items) {
        if (item.manual) {
            ManualStand& m = item.manualStand;
            if (byName.contains(m.id))
                gf_logMarked(fmt::format("manually created standid {} already exists in {}", m.id, file));
            else if (m.missesAttributes)
                gf_logMarked(fmt::format("manually created standid {} misses correct attributes in {}", m.id, file));
            else if (m.stand) {
                // Adding the new name means a later manual stand with the same id in this file is
                // reported as already existing instead of being appended twice.
                byName.emplace(m.stand->name, stands.size());
                stands.push_back(std::move(*m.stand));
                stands.back().manual = true;
            }
            continue;
        }
        const auto found = byName.find(item.learned.id);
        // A learned id that names no stand is only logged; the other items still apply.
        if (found == byName.end() || !lf_mergeLearnedStand(std::move(item.learned), stands[found->second]))
            gf_logLine(fmt::format("learned stand {} in {} not found?", item.learned.id, file));
    }
}

}  // namespace

// Example: EDDF.xml with further 3 gives EDDF0-3.xml in the same folder; the new name is built
// from the UTF-8 text of the stem and the extension.
fs::path gf_unusedLearnedCopyPath(const fs::path& path, uint32_t further) {
    if (!path.has_extension()) return {};
    const std::string number = further == 0 ? "0" : fmt::format("0-{}", further);
    fs::path copy = path;
    copy.replace_filename(gf_pathFromUtf8(gf_pathToUtf8(path.stem()) + number + gf_pathToUtf8(path.extension())));
    return copy;
}

// Any shared half-hour bit is enough: slots 0b0110 and 0b0100 match, while 0b0011 and 0b1100 do
// not.
bool lf_sameStandOption(const StandOption& added, const StandOption& existing) {
    return added.weekday == existing.weekday && added.kind == existing.kind && added.key == existing.key &&
           added.airline == existing.airline && added.type == existing.type && (added.slots & existing.slots) != 0;
}

bool lf_mergeLearnedStand(LearnedStand&& learned, ParkStand& stand) {
    if (stand.name != learned.id) return false;
    if (learned.radiusChange) {
        stand.radiusNm = learned.radiusNm;
        stand.radiusChanged = true;
    }
    if (learned.cargoChange) {
        stand.cargo = learned.cargo;
        stand.cargoChanged = true;
    }
    // Ids come from one counter started past the stand's existing options, so the options added
    // here get consecutive ids.
    uint32_t nextId = gf_nextOptionId(stand.options);
    stand.options.reserve(stand.options.size() + learned.options.size());
    for (StandOption& option : learned.options) {
        bool known = false;
        // The search also covers options added earlier in this loop, so a repeat within the
        // learned options is dropped as well.
        for (const StandOption& existing : stand.options)
            if (lf_sameStandOption(option, existing)) {
                known = true;
                break;
            }
        if (known) continue;
        stand.options.push_back(std::move(option));
        stand.options.back().optionId = nextId++;
        // Merged options are marked not scheduled, so lf_standsToSave keeps them for the next
        // save.
        stand.options.back().scheduled = 0;
    }
    // Called even when nothing was added.
    gf_standOptionsChanged(stand);
    return true;
}

bool lf_readLearned(const fs::path& path, const ParkFileInfo& info, std::vector<ParkStand>& stands, bool& handmade) {
    const std::string file = gf_pathToUtf8(path);
    try {
        pugi::xml_document document;
        const pugi::xml_parse_result loaded = document.load_file(path.c_str());
        if (!loaded) {
            // A throw while keeping here lands in the catch below, which tries once more to keep
            // the file before setting learnedFileNotKept.
            const std::string kept = lf_keptCopyText(lf_keepUnusedLearnedFile(path));
            gf_logLine(fmt::format("{} found, but could not be loaded, {}: {}", file, kept, loaded.description()));
            return false;
        }
        gf_logLine(fmt::format("Read from learned airport file: '{}'", file));
        if (!lf_hasParkFileMeta(document)) {
            const std::string kept = lf_keptCopyText(lf_keepUnusedLearnedFile(path));
            gf_logMarked(fmt::format("{} has no complete meta block: not used, {}", file, kept));
            return false;
        }
        // Reading can throw, for instance for a repeated handmade id, and any throw here comes
        // before anything is applied.
        LearnedRecord record = lf_readLearnedRecord(document, file);
        lf_applyLearnedRecord(record, info, stands, handmade, path);
        return true;
    } catch (const std::exception& e) {
        gf_logLine(fmt::format("{}: {}", "lf_readLearned", e.what()));
        try {
            const std::string kept = lf_keptCopyText(lf_keepUnusedLearnedFile(path));
            gf_logMarked(fmt::format("{} not used, {}", file, kept));
        } catch (const std::exception& copyError) {
            gf_logLine(fmt::format("{}: {}", "lf_readLearned", copyError.what()));
            learnedFileNotKept = true;
        }
        return false;
    }
}

// Only options with a non-zero id that are not fake count, and every kind other than soft counts
// as real. Every stand adds its weight to the divisor, with options or without, so stands without
// options lower both ratings. Example: one stand of radius 5 (weight 0.3) with 10 real options on
// 7 weekdays covering 20 half-hour bits scores 200 + 10000 + 700 + 40 = 10940, rated round(10940 ×
// 0.00625) = 68. A second stand of weight 0.3 with no options halves that to 34.
QualityFactors gf_qualityFactor(const std::vector<ParkStand>& stands) {
    QualityFactors none;
    bool anyOption = false;
    for (const ParkStand& s : stands)
        for (const StandOption& o : s.options) anyOption = anyOption || !o.fake;
    // When any option counts there is at least one stand, so the sum of weights below is above
    // zero.
    if (!anyOption) return none;
    double weights = 0.0;
    double sums[2] = {0.0, 0.0};  // soft, real
    for (const ParkStand& stand : stands) {
        const double w = stand.radiusNm <= kLargeStandNm  ? kSmallStandWeight
                         : stand.radiusNm <= kHugeStandNm ? kLargeStandWeight
                                                          : kHugeStandWeight;
        weights += w;
        for (const uint32_t kind : {kSoftOption, kRealOption}) {
            int64_t n = 0;
            int64_t h = 0;
            uint32_t days = 0;
            for (const StandOption& o : stand.options) {
                if (o.optionId == 0 || o.fake || (kind == kSoftOption) != (o.kind == kSoftOption)) continue;
                ++n;
                h += std::popcount(o.slots);
                // A weekday outside kFirstWeekday..kLastWeekday adds no day points, and repeats of
                // the same day count once.
                if (o.weekday >= kFirstWeekday && o.weekday <= kLastWeekday) days |= 1u << o.weekday;
            }
            if (n == 0) continue;
            const int64_t score = std::min(kPointsPerOption * n, kMaxOptionPoints) + kPointsForOptions +
                                  kPointsPerWeekday * std::popcount(days) +
                                  kPointsPerHalfHour * std::min(h, kMaxCountedHalfHours);
            sums[kind == kSoftOption ? 0 : 1] += static_cast<double>(score) * w;
        }
    }
    const auto rating = [&](double sum) {
        return std::clamp(gsl::narrow<int32_t>(std::round(sum / weights * kScoreToRating)), 0, kMaxRating);
    };
    // sums[1] holds the real scores and is passed first.
    return {rating(sums[1]), rating(sums[0])};
}

}  // namespace vorn
