#pragma once
// The operations on stand options: the size fit of a stand, matching an
// aircraft, recording a new option, the learning step that extends an option
// while an aircraft stays on its stand, and the predicates of the static
// parking. Slots are packed weekdays and half hours (core/time_text.h).
// Worker thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "aircraft/aircraft_data.h"
#include "airports/park_stands.h"

namespace vorn {

// The key of an aircraft's stand options: its registration, else its callsign.
inline const std::string& gf_standOptionKey(const AircraftStrings& aircraft) {
    return aircraft.registration.empty() ? aircraft.callsign : aircraft.registration;
}

// A stand fits an aircraft (half wingspan, nautical miles) up to 1.8 m larger
// than its radius and up to just under half a step smaller: 14 m steps for
// aircraft up to 17.8 m, 21 m above. Throws gsl::narrowing_error when the
// step count does not fit 32 bits.
bool gf_standFits(const ParkStand& stand, double sizeNm);

// A used real option of the aircraft: its callsign is the option's callsign
// or coupled callsign, or airline and type are the option's.
bool gf_optionMatchesAircraft(std::string_view callsign, const AircraftStrings& aircraft, const StandOption& option);

// A used real option of the registration on the slot's weekday that holds the
// slot's half hour or one beside it (47 and 1 beside 0). A half hour outside
// 0..47 throws std::out_of_range "invalid bitset position".
bool gf_optionUsedAroundHalfHour(int64_t weekdayAndHalfHour, std::string_view registration, const StandOption& option);

// The id of a new option: the largest id of the list + 1 (1 for none). Ids
// only grow, so an option freed at the end never lends its id to a new one.
uint32_t gf_nextOptionId(const std::vector<StandOption>& options);

// Records the aircraft under the key at the slot's half hour: the id of the
// new option, none for an empty key or when the same key, weekday, single
// half hour and callsign are recorded already. Airline and type come from the
// database's record of the key when it has one (its operator before its
// airline). The callsign loses one trailing "_". A half hour outside 0..47 throws.
std::optional<uint32_t> gf_recordStandOption(std::vector<StandOption>& options, const AircraftStrings& aircraft,
                                             uint32_t kind, int64_t weekdayAndHalfHour, std::string_view callsign,
                                             const std::string& key);

// Adds a callsign (less one trailing "_") to the option of that id: as its
// callsign when it has none, else as its coupled callsign when it is a new
// one (a third callsign replaces the second).
void lf_addCallsignToOption(std::vector<StandOption>& options, uint32_t id, std::string_view callsign);

// Sets the half hours of the list, taken from its back, in the option of that
// id; false when there is none or a half hour is outside the day (logged).
bool updateOptions(std::vector<StandOption>& options, std::vector<int32_t>& halfHours, uint32_t id);
// The same for a run of half hours across midnight: from the back into the
// first option until it holds 47, the rest but the newest into the second.
bool updateOptionsWrapped(std::vector<StandOption>& options, std::vector<int32_t>& halfHours, uint32_t firstId,
                          uint32_t secondId);
// Appends the slot's half hour and the n - 1 before it, newest first.
void lf_walkBackHalfHours(std::vector<int32_t>& halfHours, int64_t n, int64_t weekdayAndHalfHour);
// Spreads the n half hours up to the slot over the old day's option and the
// new day's option, and adds the callsign to both.
void lf_recordAcrossMidnight(std::vector<StandOption>& options, int64_t weekdayAndHalfHour, std::string_view callsign,
                             int64_t n, uint32_t oldId, uint32_t newId);

// Half hours a stay may grow by one learning step: cargo aircraft 12, Heavy
// aircraft 8, others 6.
int64_t gf_learningWindow(const AircraftData& aircraft);
// The learning step of an aircraft seen again on the stand of its stay: the
// half hours after the stay's stamp up to now go into its option (a new one
// for the new day when midnight passed) and the stamp becomes now. False when
// now lies outside the learning window: the caller records a fresh option.
bool lf_learnStandOption(int64_t now, std::vector<StandOption>& options, uint32_t optionId, StandStay& stay,
                         const AircraftData& aircraft, const std::string& key, uint32_t kind);

// Static parking: a used option of the aircraft's registration, airline and
// type on that weekday holding a half hour from h down to h - window (not
// below 0); and one holding a half hour from 47 down to 47 - n (false for n < 0).
bool lf_optionUsedBefore(const AircraftStrings& aircraft, uint32_t weekday, int32_t halfHour, int32_t window,
                         const StandOption& option);
bool lf_optionUsedLateInDay(const AircraftStrings& aircraft, uint32_t weekday, int32_t n, const StandOption& option);

}  // namespace vorn
