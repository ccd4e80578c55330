#pragma once
// The birth of a live aircraft: whether a buffered aircraft may enter the
// simulator now, must wait or is dropped; its livery, its phase by where it
// is born (flying, taxiing or parked on a stand), its first position and its
// creation (spawning.cpp); keeping clear of the user aircraft
// (user_avoidance.cpp); the newborn's stand (newborn_stand.cpp); and the
// respawn of an aircraft whose reports change (respawn_rules.cpp).
#include "aircraft/traffic_record.h"
#include "airports/park_stands.h"
#include "traffic/live_aircraft.h"

namespace vorn {

// Leads before the first point is due: a moving aircraft on the ground is
// born 3 s early, any other 1 s.
inline constexpr int32_t kGroundMovingLeadTicks = 300;
inline constexpr int32_t kLeadTicks = 100;
// With this many live creations waiting a newborn waits too.
inline constexpr size_t kMaxPendingLiveCreations = 11;

// A buffered aircraft that will not be born: its stand mark goes and it is
// erased at the end of the tick.
void lf_drop(LiveAc& aircraft);
// The position of a point, and the user aircraft's.
LatLon lf_at(const PathPoint& point);
LatLon lf_user();
// The front point is skipped.
void lf_pop(LiveAc& aircraft);

// Per tick for a buffered aircraft.
void lf_trySpawn(LiveAc& aircraft);
void spawnLiveAc(LiveAc& aircraft);
// The stand of an aircraft born on the ground; nullptr for none (eraseNow may
// then be set).
ParkStand* lf_standForNewborn(LiveAc& aircraft);
// The newborn takes the stand: parked on it, the stand marked and its option learned.
void lf_placeOnStand(LiveAc& aircraft, ParkStand& stand);
// True when the front point was skipped to keep clear of the user aircraft.
bool lf_avoidUserAircraft(LiveAc& aircraft);
// False rejects the record.
bool lf_checkRespawn(LiveAc& aircraft, const TrafficRecord& record);
// The aircraft takes another type: everything derived from it follows.
void lf_takeType(LiveAc& aircraft, const std::string& type);
// The code names the park airport (its ICAO or its IATA code).
bool lf_isParkAirport(const std::string& code);

}  // namespace vorn
