#pragma once
// The birth of a live aircraft: whether a buffered aircraft may enter the
// simulator now, must wait or is dropped; its livery, its phase by where it
// is born (flying, taxiing or parked on a stand), its first position and its
// creation; and the respawn of an aircraft whose reports change.
#include "aircraft/traffic_record.h"
#include "traffic/live_aircraft.h"
#include "traffic/park_stands.h"

namespace vorn {

// Leads before the first point is due: a moving aircraft on the ground is
// born 3 s early, any other 1 s.
inline constexpr int32_t kGroundMovingLeadTicks = 300;
inline constexpr int32_t kLeadTicks = 100;
// With this many live creations waiting a newborn waits too.
inline constexpr size_t kMaxPendingLiveCreations = 11;

// Per tick for a buffered aircraft.
void lf_trySpawn(LiveAc& aircraft);
void spawnLiveAc(LiveAc& aircraft);
// The stand of an aircraft born on the ground; nullptr for none (eraseNow may
// then be set).
ParkStand* lf_standForNewborn(LiveAc& aircraft);
// True when the front point was skipped to keep clear of the user aircraft.
bool lf_avoidUserAircraft(LiveAc& aircraft);
// False rejects the record.
bool lf_checkRespawn(LiveAc& aircraft, const TrafficRecord& record);
// The aircraft takes another type: everything derived from it follows.
void lf_takeType(LiveAc& aircraft, const std::string& type);
// The code names the park airport (its ICAO or its IATA code).
bool lf_isParkAirport(const std::string& code);

}  // namespace vorn
