/*
 * Moves the settings of an older program version onto their successors. gf_loadParameters reads
 * parameters.xml first, because the migration asks that reading which successor keys were missing;
 * only then does it migrate and set the range values. Each conversion maps an older free number
 * onto a choice of its successor's combo box through a threshold table.
 */
#include "core/settings_migration.h"

#include <array>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "core/log.h"
#include "core/paths.h"

namespace vorn {

namespace {

// Older limit for "no limit".
constexpr int32_t kNoLimit = -1;

// A threshold table: the result of the first row whose bound the value stays below.
struct SnapRow {
    int32_t below;
    int32_t result;
};

// The rows must ascend by "below"; the first row whose bound exceeds the value gives the result,
// and "above" covers everything past the last bound. For example, 20000 against the height table
// is below 27000 and gives 18000.
template <size_t N>
int32_t lf_snap(int32_t value, const std::array<SnapRow, N>& rows, int32_t above) {
    for (const SnapRow& row : rows)
        if (value < row.below) return row.result;
    return above;
}

// -1 gives 500. Otherwise 30 gives 25, and 60 gives 50. Any other negative value falls into the
// first row and gives 10.
int32_t lf_convertMaxPark(int32_t v) {
    if (v == kNoLimit) return 500;
    return lf_snap(v, std::array<SnapRow, 2>{{{25, 10}, {50, 25}}}, 50);
}

// 80 is below 100 and gives 75; 150 passes every row and gives 100.
int32_t lf_convertMaxLive(int32_t v) {
    if (v == kNoLimit) return 500;
    return lf_snap(v, std::array<SnapRow, 4>{{{25, 10}, {50, 25}, {75, 50}, {100, 75}}}, 100);
}

// 22 gives 20. 27 is not below 27, so it gives 30.
int32_t lf_convertAirportRange(int32_t v) {
    return lf_snap(v, std::array<SnapRow, 5>{{{8, 5}, {13, 10}, {18, 15}, {23, 20}, {27, 25}}}, 30);
}

struct Conversion {
    IntParameter& older;
    SelectOption& successor;
    int32_t (*convert)(int32_t);
};

// The error_code overload keeps a failure from throwing; a file that is not there is not an error
// for std::filesystem::remove.
void lf_removeInstaller() {
    std::error_code ec;
    std::filesystem::remove(installerPath, ec);
    if (ec) gf_logLine(fmt::format("Failed to remove {}: {}", gf_pathToUtf8(installerPath), ec.message()));
}

// refresh runs only after save has returned, so the window is not updated from within the save.
void lf_switchOnAndSave(BoolOption& option) {
    option.value.store(true);
    option.save();
    option.refresh();
}

}  // namespace

// Values below 3 give 2, and 3..6 are kept as they are. Above that the table applies: 7 gives 8,
// 45 gives 50, and 95 gives 100.
int32_t gf_snapRadiusNm(int32_t n) {
    if (n < 3) return 2;
    if (n <= 6) return n;
    static constexpr std::array<SnapRow, 14> rows{{{9, 8},
                                                   {11, 10},
                                                   {13, 12},
                                                   {15, 14},
                                                   {17, 16},
                                                   {19, 18},
                                                   {23, 20},
                                                   {28, 25},
                                                   {33, 30},
                                                   {38, 35},
                                                   {45, 40},
                                                   {57, 50},
                                                   {73, 65},
                                                   {90, 80}}};
    return lf_snap(n, rows, 100);
}

// 2500 gives 2000. 49000 is not below 47000, so it gives 48000.
int32_t gf_snapHeightFt(int32_t h) {
    static constexpr std::array<SnapRow, 10> rows{{{3000, 2000},
                                                   {5000, 4000},
                                                   {7000, 6000},
                                                   {9000, 8000},
                                                   {11000, 10000},
                                                   {13000, 12000},
                                                   {15000, 14000},
                                                   {17000, 16000},
                                                   {27000, 18000},
                                                   {47000, 36000}}};
    return lf_snap(h, rows, 48000);
}

void gf_migrateParameters(const VersionData& runningVersion, const ParameterReading& reading) {
    const std::string runningText = gf_versionToString(runningVersion);
    const std::string storedText = PROGRAM_VERSION.value();
    // A stored value equal to the default means no version was stored yet; the running one is
    // stored and nothing is converted.
    if (storedText == PROGRAM_VERSION.defaultValue) {
        PROGRAM_VERSION.set(runningText);
        return;
    }
    const VersionData stored(storedText);
    // The stored version is rewritten on any difference, including an older running version, but
    // only a newer one goes on to convert.
    if (stored != runningVersion) PROGRAM_VERSION.set(runningText);
    if (!(runningVersion > stored)) return;

    gf_logLine(fmt::format("This is a version update from {} -> {}", gf_versionToString(stored), runningText));
    const std::array<Conversion, 6> conversions{{
        {CUSTOM_MAX_PARK, MAX_PARK_SEL, lf_convertMaxPark},
        {MAX_LIVE, MAX_LIVE_SEL, lf_convertMaxLive},
        {LATERAL_RANGE, RANGE, gf_snapRadiusNm},
        {AIRPORT_RANGE, AIRP_RANGE, lf_convertAirportRange},
        {AUTO_RANGE_ABOVE_HEIGHT, AR_ABOVE_HEIGHT, gf_snapHeightFt},
        {AIRPORT_HEIGHT, AIRP_HEIGHT, gf_snapHeightFt},
    }};
    for (const Conversion& conversion : conversions) {
        // The successor is filled only when the file lacked it. The older key is removed in every
        // case.
        if (reading.wasMissing(conversion.successor)) {
            const int32_t converted = conversion.convert(conversion.older.value.load());
            conversion.successor.value.store(conversion.successor.clamp(converted));
            conversion.successor.save();
        }
        gf_removeParameter(conversion.older);
    }
    lf_removeInstaller();
    lf_switchOnAndSave(SCAN_LIVERIES);
    lf_switchOnAndSave(SCAN_AIRPORTS);
}

// Reading, migration and the range update must run in this order.
void gf_loadParameters() {
    const ParameterReading reading = gf_readParameters(gf_parameterReadingLists());
    gf_migrateParameters(programVersion, reading);
    gf_updateRangeFromSetting();
}

}  // namespace vorn
