#pragma once
// The bookkeeping of a stand that a live aircraft takes: the aircraft that
// make way for it there and at the stands too close to it, the stand's cargo
// attribute, and the stand options learned from the aircraft.
#include <cstdint>
#include <string>

#include "airports/park_stands.h"
#include "traffic/live_aircraft.h"

namespace vorn {

// Every other aircraft holding the stand makes way for the newcomer (a queued
// one is withdrawn), then the aircraft of the excluded stands too close to it.
void lf_makeWayAtStand(const LiveAc& newcomer, const ParkStand& stand);
// An active live aircraft on the excluded stand too close to the newcomer's
// stand is removed.
void lf_makeWayAtExcludedStand(const LiveAc& newcomer, uint32_t excludedStandId, const ParkStand& stand);
// A cargo aircraft on a cargo stand taken as a passenger stand: the stand is
// no cargo stand.
void lf_clearStandCargo(const LiveAc& aircraft);
// Records that the aircraft stands on the stand at the weekday and half hour,
// as an option of that kind: kRealOption when the aircraft was seen on the
// stand (its arrival, its birth on it, its departure from it), kSoftOption
// when the stand was guessed for it (the learning on leaving). True when the
// stand has its option for that half hour now.
bool lt_addStandOption(uint32_t standId, const LiveAc& aircraft, int64_t weekdayAndHalfHour, bool mapFlag,
                       uint32_t kind);
// "{stand:8}: {callsign:8} {kind} makes way for{same} {newcomer} {registration}".
std::string lf_makeWayText(const std::string& standName, const std::string& callsign, const std::string& kind,
                           bool sameLiveVersion, const std::string& newcomer, const std::string& registration);

}  // namespace vorn
