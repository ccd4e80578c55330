#pragma once
// The rules that remove one aircraft because of another: ghosts, duplicates
// of static aircraft, the owner of a wanted stand, parked neighbours whose
// wings would touch, static aircraft in the way, the user's own stand, the
// parked-time limit and the park maximum.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "airports/park_stands.h"
#include "traffic/live_aircraft.h"

namespace vorn {

// A parked live aircraft and its minutes parked (0 for one kept parked).
struct ParkedLive {
    std::string callsign;
    uint64_t unused = 0;
    uint32_t standId = 0;
    int32_t minutes = 0;
};
// Rebuilt by gf_removeLongParkedLive, ascending by minutes.
extern std::vector<ParkedLive> parkedLiveList;
// The average hours the active parked live aircraft have stood (0 for none),
// as the last gf_countParkedLive with the average computed it. Written on the
// worker; the window may read it from the GUI thread.
extern std::atomic<double> parkedLiveAverageHours;

// Limits of the time a live aircraft stays parked.
inline constexpr int64_t kMaxParkedMinutes = 90;
inline constexpr int64_t kMaxParkedMinutesHeavy = 180;

// The callsign is a ghost form: it ends in "_".
bool lf_endsInUnderscore(const std::string& callsign);
// Removes the live aircraft that flies under the ghost form (callsign + "_").
void gf_removeGhost(const std::string& callsign);
// A live aircraft, not being removed, flies under the callsign without its
// last character.
bool lf_baseCallsignExists(const std::string& callsign);
// Removes the first active static aircraft that is the same aircraft as the
// live one (registration) or flies a callsign coupled with it.
void gf_removeSameRegOrCallsign(const LiveAc& aircraft, bool onGround);
// True when the newcomer with that callsign may take the stand.
bool gf_yieldStand(uint32_t standId, const std::string& callsign);
void lf_removeAdjacentCollider(uint32_t adjacentStandId, const LiveAc& aircraft, const ParkStand& targetStand);
void gf_collisionAvoidanceWithStatic(LiveAc& aircraft);
// The active parked live aircraft; with the average also the hours they stood.
int32_t gf_countParkedLive(bool withAverage);
void gf_removeLongParkedLive();
void gf_enforceMaxPark(int32_t extra);
void gf_removeLongestParkedLive(size_t n);

}  // namespace vorn
