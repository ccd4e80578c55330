/*
 * Defines every setting object declared in settings.h, each built with its key, default and
 * limits, and for options also its control id and row. rangeNm and rangeMeters start from RANGE's
 * default and are set again by gf_updateRangeFromSetting once RANGE holds a loaded value.
 * gf_parameterReadingLists collects pointers to the settings that are read from parameters.xml
 * into six lists. The buttons, parking_percentage, MAX_FIT_FL and ALL_INSTALL_PATH are in none of
 * those lists.
 */
#include "core/settings.h"

#include <limits>
#include <string>

#include "core/geometry.h"

namespace vorn {

namespace {


// Builds the array directly from prvalues, so each StringParameter is created in place. The type
// has no copy or move, and C++17's guaranteed copy elision is what lets this compile, both here
// and where lfolder and afolder are initialised from the result.
template <size_t... I>
std::array<StringParameter, kFolderSettingCount> lf_folderSettings(std::string_view prefix,
                                                                   std::index_sequence<I...>) {
    // The index pack expands to one element per index. With prefix "lfolder" this gives the keys
    // "lfolder0" to "lfolder9", each with an empty default.
    return {StringParameter(std::string(prefix) + std::to_string(I), std::string())...};
}

}  // namespace

// All objects of this file are built in the order written here.

// Check boxes: key, default, control id, row.
BoolOption ALWAYS_ON_TOP("ALWAYS_ON_TOP", false, 32771, 147);
BoolOption LOG("LOG", true, 32779, 147);
BoolOption SCAN_LIVERIES("SCAN_LIVERIES", true, 32797, 147);
BoolOption LIG_AUTOMATIC("LIG_AUTOMATIC", true, 32798, 147);
BoolOption LIG_PRIORITIZE("LIG_PRIORITIZE", false, 32799, 147);
BoolOption SUPPRESS_STUB("SUPPRESS_STUB", true, 32800, 147);
// Options with the same row value sit at the same y position. The six check boxes above share 147,
// and these four share 175.
BoolOption LEARN_SOFT("LEARN_SOFT", true, 32777, 175);
BoolOption NAV_LIGHTS_WHILE_PARKED("NAV_LIGHTS_WHILE_PARKED", true, 32778, 175);
BoolOption SCAN_AIRPORTS("SCAN_AIRPORTS", true, 32801, 175);
BoolOption AFG_AUTOMATIC("AFG_AUTOMATIC", true, 32802, 175);
BoolOption GUID_CHANGES("GUID_CHANGES", true, 32773, 203);
BoolOption AEROWINX("AEROWINX", false, 32775, 203);
BoolOption LIGHT_AIRCRAFT("LIGHT_AIRCRAFT", true, 32809, 203);
BoolOption HELICOPTERS("HELICOPTERS", true, 32810, 203);
BoolOption HIGH_PERF_AIRCRAFT("HIGH_PERF_AIRCRAFT", true, 32811, 203);
BoolOption AUTO_RANGE("AUTO_RANGE", true, 32819, 231);
BoolOption COLLISION_USER_AIR("COLLISION_USER_AIR", true, 32833, 287);
BoolOption COLLISION_USER_GND("COLLISION_USER_GND", true, 32834, 287);
BoolOption COLLISION_LIVE_PARKED_GND("COLLISION_LIVE_PARKED_GND", false, 32835, 287);
BoolOption STRAIGHT_PBS_ONLY("STRAIGHT_PBS_ONLY", false, 32856, 315);
BoolOption INITIAL_LOAD_ONLY("INITIAL_LOAD_ONLY", false, 32850, 371);
BoolOption PARK_SOFT("PARK_SOFT", true, 32851, 371);
BoolOption PARK_FAKE("PARK_FAKE", false, 32852, 371);
BoolOption WEEK("WEEK", false, 32854, 371);

// Combo boxes: key, default, choices, control id, row.
SelectOption MATCHING_DEPTH("MATCHING_DEPTH", 4, kMatchingDepthChoices, 32808, 203);
// SelectOption takes its minimum and maximum from the first and last choice, so RANGE clamps into
// 2..100. Clamping alone does not make a value one of the choices: 7 stays 7, and selectionIndex
// then finds none.
SelectOption RANGE("RANGE", kRangeDefault, kRangeChoices, 32818, 231);
// The default 48000 is the last choice. It is also what gf_snapHeightFt makes of the older
// AUTO_RANGE_ABOVE_HEIGHT default 49000.
SelectOption AR_ABOVE_HEIGHT("AR_ABOVE_HEIGHT", 48000, kAutoRangeHeightChoices, 32820, 231);
// The default 500 is the last entry of the shared choice list, and it is also what the migration
// makes of an older "no limit" value of -1.
SelectOption MAX_PARK_SEL("MAX_PARK_SEL", kMaxAircraftDefault, kMaxAircraftChoices, 32846, 315);
SelectOption MAX_LIVE_SEL("MAX_LIVE_SEL", kMaxAircraftDefault, kMaxAircraftChoices, 32847, 315);
SelectOption AIRP_RANGE("AIRP_RANGE", 20, kAirportRangeChoices, 32840, 343);
SelectOption AIRP_HEIGHT("AIRP_HEIGHT", 18000, kAirportHeightChoices, 32841, 343);

// Number edit boxes: key, default, minimum, maximum, control id, row.
EditOption MAX_FIT("MAX_FIT", 47, 0, 47, 32853, 371);
EditOption parking_percentage("parking_percentage", 30, 0, 100, 32848, 371);
// The limits are stored as float bit patterns. For positive floats such as 0.5 and 24.0, the int32
// patterns keep the same order as the values.
EditOption MAX_FIT_FL("MAX_FIT_FL", FloatLimits{24.0f, 0.5f, 24.0f}, 32855, 371);

// Text edit boxes: key, control id, row; default empty.
StringOption ALL_INSTALL_PATH("ALL_INSTALL_PATH", 32788, 119);
StringOption BLOCK_CALLSIGN("BLOCK_CALLSIGN", 32828, 259);
StringOption DESTINATION("DESTINATION", 32839, 343);

// Push buttons: caption, control id, row.
ButtonOption flushStaticButton("Flush static", 32858, 369);
// Each button row is two pixels above the row of the controls beside it: 257 against 259, 341
// against 343, 369 against 371.
ButtonOption unblockButton("Unblock", 32829, 257);
ButtonOption rereadButton("Re-read", 32838, 341);

// Numbers without a control: key, default, minimum, maximum.
IntParameter MAIN_WINDOW_X("MAIN_WINDOW_X", 400, -30000, 30000);
IntParameter MAIN_WINDOW_Y("MAIN_WINDOW_Y", 20, -30000, 30000);
IntParameter HOLDING_THRESHOLD_METERS("HOLDING_THRESHOLD_METERS", 250, 10, 4000);
IntParameter MAX_HOLDING_MINUTES("MAX_HOLDING_MINUTES", 20, 1, 60);
IntParameter CUSTOM_PARKING_PERCENTAGE("CUSTOM_PARKING_PERCENTAGE", -1, -1, 100);
// The range runs up to the int32 maximum, so only negative stored values are clamped, and they
// become 0.
IntParameter LAST_EPOCH_TIME("LAST_EPOCH_TIME:", 0, 0, std::numeric_limits<int32_t>::max());
// Clamped into 5..6. gf_getSimVersion falls back to this value when SIM_INSTALL_PATH names no
// version.
IntParameter P3D_VERSION("P3D_VERSION", 5, 5, 6);
// MAX_LIVE and CUSTOM_MAX_PARK default to -1, which the migration reads as "no limit" and converts
// to 500.
IntParameter MAX_LIVE("MAX_LIVE", -1, -1, 300);
IntParameter LATERAL_RANGE("LATERAL_RANGE", 40, 2, 100);
IntParameter AUTO_RANGE_ABOVE_HEIGHT("AUTO_RANGE_ABOVE_HEIGHT", 49000, 18000, 49000);
IntParameter CUSTOM_MAX_PARK("CUSTOM_MAX_PARK", -1, -1, 500);
IntParameter AIRPORT_RANGE("AIRPORT_RANGE", 20, 8, 30);
IntParameter AIRPORT_HEIGHT("AIRPORT_HEIGHT", 18000, 2000, 45000);

BoolParameter RANDOM("RANDOM", true);

// Texts without a control: key, default.
StringParameter PROGRAM_VERSION("PROGRAM_VERSION", "");
StringParameter SIM_INSTALL_PATH("SIM_INSTALL_PATH", "");
StringParameter PORT_NUMBER("PORT_NUMBER", "10747");
StringParameter PROGRAM_INSTALL_PATH("PROGRAM_INSTALL_PATH", "");
StringParameter AIG_VERSION("AIG_VERSION", "");
StringParameter DBASE_VERSION("DBASE_VERSION", "");
std::array<StringParameter, kFolderSettingCount> lfolder =
    lf_folderSettings("lfolder", std::make_index_sequence<kFolderSettingCount>());
std::array<StringParameter, kFolderSettingCount> afolder =
    lf_folderSettings("afolder", std::make_index_sequence<kFolderSettingCount>());

// Built after RANGE, from its default.
std::atomic<double> rangeNm{static_cast<double>(RANGE.defaultValue)};
// With the default 40, this starts at 40 x 1852 = 74080 meters. The cast truncates any fraction.
std::atomic<int32_t> rangeMeters{static_cast<int32_t>(RANGE.defaultValue * kMetersPerNauticalMile)};

// The value is clamped and written back before the derived values are set, so all three agree. A
// stored 150 becomes 100, which gives rangeNm 100.0 and rangeMeters 185200.
void gf_updateRangeFromSetting() {
    const int32_t range = RANGE.clamp(RANGE.value.load());
    RANGE.value.store(range);
    rangeNm.store(static_cast<double>(range));
    rangeMeters.store(static_cast<int32_t>(range * kMetersPerNauticalMile));
}

// Matches the text anywhere in the key, so "afolder3" counts, and so does any key that merely
// contains "lfolder".
bool gf_isFolderParameter(std::string_view key) {
    return key.find("lfolder") != std::string_view::npos || key.find("afolder") != std::string_view::npos;
}

// The lists are read in the order written here. Within each list, the order of entries is the
// order in which the settings are visited.
ParameterLists gf_parameterReadingLists() {
    ParameterLists lists;
    lists.switches = {&RANDOM};
    lists.checkBoxes = {&AEROWINX,          &AFG_AUTOMATIC,    &COLLISION_USER_AIR,      &COLLISION_USER_GND,
                        &COLLISION_LIVE_PARKED_GND, &SUPPRESS_STUB, &LOG,                &ALWAYS_ON_TOP,
                        &SCAN_LIVERIES,     &LIG_AUTOMATIC,    &LIG_PRIORITIZE,          &SCAN_AIRPORTS,
                        &LIGHT_AIRCRAFT,    &HELICOPTERS,      &HIGH_PERF_AIRCRAFT,      &NAV_LIGHTS_WHILE_PARKED,
                        &AUTO_RANGE,        &LEARN_SOFT,       &STRAIGHT_PBS_ONLY,       &PARK_SOFT,
                        &PARK_FAKE,         &WEEK,             &INITIAL_LOAD_ONLY,       &GUID_CHANGES};
    lists.numbers = {&CUSTOM_PARKING_PERCENTAGE, &MAIN_WINDOW_X,     &MAIN_WINDOW_Y,
                     &LATERAL_RANGE,             &AIRPORT_RANGE,     &AUTO_RANGE_ABOVE_HEIGHT,
                     &AIRPORT_HEIGHT,            &LAST_EPOCH_TIME,   &HOLDING_THRESHOLD_METERS,
                     &MAX_HOLDING_MINUTES,       &CUSTOM_MAX_PARK,   &MAX_LIVE,
                     &P3D_VERSION};
    // Each entry is built through IntWithControl's template constructor from the option itself.
    // MAX_FIT is the only one of the three number edit boxes in this list.
    lists.numbersWithControl = {MATCHING_DEPTH, RANGE,        MAX_FIT,    AR_ABOVE_HEIGHT,
                                MAX_PARK_SEL,   MAX_LIVE_SEL, AIRP_RANGE, AIRP_HEIGHT};
    lists.texts = {&PROGRAM_VERSION, &SIM_INSTALL_PATH, &PORT_NUMBER};
    // The folder settings go between PORT_NUMBER and PROGRAM_INSTALL_PATH: lfolder0 to lfolder9
    // first, then afolder0 to afolder9.
    for (auto& folder : lfolder) lists.texts.push_back(&folder);
    for (auto& folder : afolder) lists.texts.push_back(&folder);
    // DESTINATION enters through its StringParameter base, so it is read as a plain text.
    // BLOCK_CALLSIGN alone goes into textsWithControl.
    for (StringParameter* text : {&PROGRAM_INSTALL_PATH, &AIG_VERSION, &DBASE_VERSION,
                                  static_cast<StringParameter*>(&DESTINATION)})
        lists.texts.push_back(text);
    lists.textsWithControl = {&BLOCK_CALLSIGN};
    return lists;
}

}  // namespace vorn
