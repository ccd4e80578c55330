#pragma once
// The stands the static parking fills: one search pass per half-hour offset
// over the stand options, the test that an option's aircraft is present
// elsewhere already, the snapshot of live callsigns and the count of the
// static parked aircraft. Worker thread.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "airports/park_stands.h"

namespace vorn {

// The live callsigns as of the last snapshot.
extern std::unordered_set<std::string> liveCallsigns;

// Kind filters of a search pass; any other value takes both kinds.
inline constexpr uint32_t kRealOptionsOnly = kRealOption;
inline constexpr uint32_t kSoftOptionsOnly = kSoftOption;

// Takes the callsigns the Traffic Reader recorded since collecting started
// into the live callsigns; the reader stops collecting.
void gf_snapshotLiveCallsigns();
// The text, or the text followed by "_", is a live callsign.
bool lf_isLiveCallsign(const std::string& callsign);
// The option's aircraft is present elsewhere: a candidate of this calculation,
// a live callsign, a static aircraft or a parked live aircraft. Empty texts
// match nothing.
bool lf_optionInUse(const StandOption& option, const std::vector<StaticCandidate>& candidates);

// One pass at the slot moved back by offset half hours: each stand neither
// excluded, marked nor occupied that has a usable option of the kind gets one candidate
// (appended), is marked, and blocks its neighbours. An option whose aircraft
// is present elsewhere gives nothing in this pass and keeps its id.
void lf_searchStands(int64_t weekdayAndHalfHour, uint32_t kind, uint32_t offset, std::vector<StaticCandidate>& out);

// The static aircraft that are active or being removed; with hours (and WEEK
// off) their mean parked hours go to the panel's static hours.
int32_t gf_countStaticParked(bool withHours);

}  // namespace vorn
