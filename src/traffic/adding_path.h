#pragma once
// The adding path (gf_processAddingStack in live_traffic.h is its entry).
#include <cstdint>

#include "traffic/live_aircraft.h"

namespace vorn {

// Steps from an object's appearance to its activation (2 s), and the steps at
// which a live aircraft's lights are toggled.
inline constexpr uint32_t kActivationSteps = 200;
inline constexpr uint32_t kFirstToggle = 50;
inline constexpr uint32_t kSecondToggle = 100;

bool lf_onLiveAppeared(LiveAc& aircraft, const SimObjectEvent& event);
void lf_appearedOnGround(LiveAc& aircraft);
void lf_setFlightPlan(LiveAc& aircraft);
void lf_activateAppeared();
void lf_onObjectRemoved(uint32_t objectId);
void lf_touchdown(LiveAc& aircraft);

}  // namespace vorn
