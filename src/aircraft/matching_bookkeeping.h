#pragma once
// What the livery matching keeps beside its result: the title each creation
// request asked for, the titles the simulator refused (never given again; 20
// of them end the run), the live aircraft without a livery and the count of
// matches per step. Worker thread only.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "aircraft/livery_tables.h"
#include "core/text_hash.h"

namespace vorn {

struct AircraftData;

// Matching steps 1 to 6.
inline constexpr size_t kMatchSteps = 6;
// Refused titles that end the run (error 81).
inline constexpr size_t kMaxUncreatableTitles = 20;

// creation-request id -> the livery title it asked for (a view into the
// livery tables; emptied whenever they are cleared).
extern std::unordered_map<int32_t, TitleView> requestedTitles;
// The titles the simulator refused, in order of refusal (own copies: they
// outlive a rebuild of the livery tables).
extern std::vector<std::string> uncreatableTitles;
// "type airline" of each refused aircraft.
extern TextHashSet uncreatableKinds;
// One text per live aircraft with a registration that found no livery.
extern TextHashSet unmatchedAircraft;
// Matches per step, index step - 1.
extern std::array<uint32_t, kMatchSteps> matchStepCounts;

// Records the title a creation request asks for.
void gf_recordRequestedLiveryTitle(int32_t requestId, TitleView title);
// The title recorded for the request; empty when none was recorded or the
// simulator refused it since (the entry is then dropped).
TitleView gf_getRequestedLiveryTitle(int32_t requestId);
void gf_clearRequestedLiveryTitles();
// Whether the simulator refused this title before.
bool gf_isUncreatableTitle(std::string_view title);
// The simulator could not create the aircraft's AI object under its title:
// reports it and never gives the title again; the 20th refused title throws
// UserErrorException 81. Nothing while the run is stopping.
void gf_liveryCouldNotBeCreated(const AircraftData& aircraft);
// Lists a live aircraft that found no livery.
void gf_addUnmatchedAircraft(std::string text);
void gf_logUnmatchedAircraft();
void gf_clearUnmatchedAircraft();
// The daily summary: matches per step and the kinds the simulator refused.
void gf_liveryMatchingSummary();

}  // namespace vorn
