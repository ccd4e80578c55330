#pragma once
// The per-tick traffic driver: object events, the live aircraft, paced
// removals and creations, at most two new reports, one creation request and
// the request for the aircraft in range; and the making of new aircraft.
#include <cstdint>

#include "aircraft/traffic_record.h"
#include "traffic/live_aircraft.h"

namespace vorn {

// One removal per this many ticks (100 ms), one creation per kCreationTicks (500 ms).
inline constexpr uint32_t kRemovalTicks = 10;
inline constexpr uint32_t kCreationTicks = 50;
inline constexpr uint32_t kInRangeTicks = 100;
inline constexpr uint32_t kInRangeLandingTicks = 20;
inline constexpr size_t kIncomingPerTick = 2;

// One tick (the whole driver).
void lf_handleAddingStack();
void lf_updateAllLiveAc();
void lf_releaseSimRequests();
void lf_processIncoming(TrafficRecord& record);
void lf_completeAndCreate(TrafficRecord& record);
void lf_newLiveAc(TrafficRecord& record);
void lf_requestAcInRange();
// The smallest difference of two tracks in degrees (359 and 1 give 2).
double gf_trackDifference(double a, double b);

}  // namespace vorn
