#pragma once
// The placing of static parked aircraft from the candidates of the park
// airport, one per attempt, and their flushing.
#include <cstdint>
#include <functional>
#include <string>

#include "airports/park_stands.h"
#include "traffic/live_aircraft.h"

namespace vorn {

// Static ids run 1..9999.
inline constexpr uint32_t kStaticIdCount = 10000;

// Takes the last candidate and places it, or drops it.
void gf_parkNextStaticCandidate();
// The static aircraft's callsign of a candidate.
std::string lf_detcs(const StaticCandidate& candidate);
// Without trailing "_", ending in "*".
std::string lf_staticCallsign(const std::string& text);
// Removes every static parked aircraft; queued ones are withdrawn.
void gf_flushStaticAircraft();
// The next free static id (1..9999, never 0, never one in use).
uint32_t lf_nextStaticId();
// Sets the counter (tests and a new run).
void gf_setStaticIdCounter(uint32_t value);

// The livery of a static parked aircraft on its stand (the stand's name and
// cargo flag): true when it has one (liveryTitle set).
bool gf_matchLiveryStaticAc(StaticAc& aircraft, const ParkStand& stand);

}  // namespace vorn
