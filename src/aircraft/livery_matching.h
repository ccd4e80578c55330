#pragma once
// The livery title under which a live aircraft is created: its registration,
// its airline with its type, alike types, "ZZZ" liveries, then any livery of
// its size class, as far as MATCHING_DEPTH allows.
#include <string_view>
#include <vector>

#include "aircraft/similar_models.h"

namespace vorn {

struct AircraftData;

// A livery title with this mark is an FSLTL livery.
inline constexpr std::string_view kFsltlMark = "FSLTL_";
// The airline of a private aircraft.
inline constexpr std::string_view kPrivateAirline = "PVT";
// The airline under which the livery tables hold liveries without an airline.
inline constexpr std::string_view kNoAirline = "ZZZ";

// A candidate list of the livery tables.
using TitleList = std::vector<TitleView>;

// Sets the aircraft's livery title (empty: no match) and, on a match, its
// FSLTL flag; counts and logs the step. Only for an aircraft without a title.
void gf_matchLiveryLiveAc(AircraftData& aircraft);

// The steps, shared with the matching of static parked aircraft
// (static_livery_matching.h).
bool lf_matchByRegistration(AircraftData& aircraft);
// table 0: the passenger liveries of the airline, 1: its cargo liveries.
bool lf_findAirlineModel(AircraftData& aircraft, const AirlineModelKey& key, int table);
// Cargo liveries first for a cargo aircraft, then passenger liveries.
bool lf_matchAirlineModel(AircraftData& aircraft, const AirlineModelKey& key);
bool lf_matchModelOnly(AircraftData& aircraft, std::string_view model);
bool lf_matchSimilarModel(AircraftData& aircraft, const AirlineModelKey& key);
void lf_pickCandidate(AircraftData& aircraft, const TitleList& candidates);
// Steps 4 to 6; on success writes the step.
void lf_matchFallback(AircraftData& aircraft, int& step);
void lf_logMatchStep(AircraftData& aircraft, int step);

}  // namespace vorn
