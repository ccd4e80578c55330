#pragma once
// The settings table: every setting object of the program with its key,
// default, allowed values, control id and row. Parts of the program read a
// setting by reading its object; there is no lookup by key.
#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/setting.h"

namespace vorn {

// --- choice lists of the combo boxes (ascending) ------------------------------------
inline constexpr std::array<int32_t, 4> kMatchingDepthChoices{1, 2, 3, 4};
inline constexpr std::array<int32_t, 20> kRangeChoices{2,  3,  4,  5,  6,  8,  10, 12, 14, 16,
                                                       18, 20, 25, 30, 35, 40, 50, 65, 80, 100};
inline constexpr std::array<int32_t, 11> kAutoRangeHeightChoices{18000, 21000, 24000, 27000, 30000, 33000,
                                                                 36000, 39000, 42000, 45000, 48000};
// Shared by MAX_PARK_SEL and MAX_LIVE_SEL.
inline constexpr std::array<int32_t, 6> kMaxAircraftChoices{10, 25, 50, 75, 100, 500};
inline constexpr std::array<int32_t, 6> kAirportRangeChoices{5, 10, 15, 20, 25, 30};
inline constexpr std::array<int32_t, 11> kAirportHeightChoices{2000,  4000,  6000,  8000,  10000, 12000,
                                                               14000, 16000, 18000, 36000, 48000};

inline constexpr int kFolderSettingCount = 10;

// Defaults that other globals start from (usable before the settings are built).
inline constexpr int32_t kRangeDefault = 40;
inline constexpr int32_t kMaxAircraftDefault = 500;

// --- check boxes -------------------------------------------------------------------
extern BoolOption ALWAYS_ON_TOP;
extern BoolOption LOG;
extern BoolOption SCAN_LIVERIES;
extern BoolOption LIG_AUTOMATIC;
extern BoolOption LIG_PRIORITIZE;
extern BoolOption SUPPRESS_STUB;
extern BoolOption LEARN_SOFT;
extern BoolOption NAV_LIGHTS_WHILE_PARKED;
extern BoolOption SCAN_AIRPORTS;
extern BoolOption AFG_AUTOMATIC;
extern BoolOption GUID_CHANGES;
extern BoolOption AEROWINX;
extern BoolOption LIGHT_AIRCRAFT;
extern BoolOption HELICOPTERS;
extern BoolOption HIGH_PERF_AIRCRAFT;
extern BoolOption AUTO_RANGE;
extern BoolOption COLLISION_USER_AIR;
extern BoolOption COLLISION_USER_GND;
extern BoolOption COLLISION_LIVE_PARKED_GND;
extern BoolOption STRAIGHT_PBS_ONLY;
extern BoolOption INITIAL_LOAD_ONLY;
extern BoolOption PARK_SOFT;
extern BoolOption PARK_FAKE;
extern BoolOption WEEK;

// --- combo boxes ---------------------------------------------------------------------
extern SelectOption MATCHING_DEPTH;
extern SelectOption RANGE;
extern SelectOption AR_ABOVE_HEIGHT;
extern SelectOption MAX_PARK_SEL;
extern SelectOption MAX_LIVE_SEL;
extern SelectOption AIRP_RANGE;
extern SelectOption AIRP_HEIGHT;

// --- number edit boxes ------------------------------------------------------------------
extern EditOption MAX_FIT;
// Not read from parameters.xml; the start-up sets it on every run.
extern EditOption parking_percentage;
// Hours as a float; not stored (typed hours are stored through MAX_FIT).
extern EditOption MAX_FIT_FL;

// --- text edit boxes --------------------------------------------------------------------
// Not stored; a path typed here is stored as SIM_INSTALL_PATH.
extern StringOption ALL_INSTALL_PATH;
extern StringOption BLOCK_CALLSIGN;
extern StringOption DESTINATION;

// --- push buttons (never stored) ----------------------------------------------------------
extern ButtonOption flushStaticButton;  // "Flush static"
extern ButtonOption unblockButton;      // "Unblock"
extern ButtonOption rereadButton;       // "Re-read"

// --- numbers without a control ------------------------------------------------------------
extern IntParameter MAIN_WINDOW_X;
extern IntParameter MAIN_WINDOW_Y;
extern IntParameter HOLDING_THRESHOLD_METERS;
extern IntParameter MAX_HOLDING_MINUTES;
extern IntParameter CUSTOM_PARKING_PERCENTAGE;
extern IntParameter LAST_EPOCH_TIME;  // key "LAST_EPOCH_TIME:" (with the colon)
// Simulator major version when the install path does not tell it.
extern IntParameter P3D_VERSION;
// Older keys, converted to their successors on a version update.
extern IntParameter MAX_LIVE;
extern IntParameter LATERAL_RANGE;
extern IntParameter AUTO_RANGE_ABOVE_HEIGHT;
extern IntParameter CUSTOM_MAX_PARK;
extern IntParameter AIRPORT_RANGE;
extern IntParameter AIRPORT_HEIGHT;

// --- switch without a control -----------------------------------------------------------
// Switches the random choices on (gf_randomIndex, gf_shuffle).
extern BoolParameter RANDOM;

// --- texts without a control --------------------------------------------------------------
extern StringParameter PROGRAM_VERSION;
extern StringParameter SIM_INSTALL_PATH;
extern StringParameter PORT_NUMBER;
extern StringParameter PROGRAM_INSTALL_PATH;
extern StringParameter AIG_VERSION;
extern StringParameter DBASE_VERSION;
// Folder settings "lfolder0".."lfolder9" (liveries scan) and "afolder0".."afolder9"
// (airports scan): stored only while not empty.
extern std::array<StringParameter, kFolderSettingCount> lfolder;
extern std::array<StringParameter, kFolderSettingCount> afolder;

// --- derived from RANGE ---------------------------------------------------------------------
extern std::atomic<double> rangeNm;       // RANGE in nautical miles
extern std::atomic<int32_t> rangeMeters;  // RANGE x 1852
// Clamps RANGE into its limits and sets rangeNm and rangeMeters from it.
void gf_updateRangeFromSetting();

// True for the folder settings (key contains "lfolder" or "afolder").
bool gf_isFolderParameter(std::string_view key);

// A number with a control: the setting and its control half.
struct IntWithControl {
    template <typename Option>
    IntWithControl(Option& option) : setting(&option), control(&option) {}
    IntParameter* setting;
    OptionControl* control;
};

// The six lists that the reading of parameters.xml goes through, in order.
struct ParameterLists {
    std::vector<BoolParameter*> switches;
    std::vector<BoolOption*> checkBoxes;
    std::vector<IntParameter*> numbers;
    std::vector<IntWithControl> numbersWithControl;
    std::vector<StringParameter*> texts;
    std::vector<StringOption*> textsWithControl;
};
ParameterLists gf_parameterReadingLists();

}  // namespace vorn
