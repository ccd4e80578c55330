#pragma once
// What the flight step (flight_movement.cpp) and the take-off and landing
// (takeoff_landing.cpp) share: the throttle and flaps positions by index and
// the gear and lights requests.
#include <cstdint>

#include "core/geometry.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_queues.h"
#include "traffic/flight_movement.h"
#include "traffic/live_aircraft.h"

namespace vorn {

inline constexpr double kPi = kTwoPi / 2;
inline constexpr uint32_t kThrottleIdle = 0, kThrottleApproach = 1, kThrottleDescent = 2, kThrottleClimb = 3,
                          kThrottleFull = 4;
inline constexpr uint32_t kFlapsUp = 0, kFlapsTakeOff = 1, kFlapsTwo = 2, kFlapsFull = 3;

inline void lf_event(const LiveAc& ac, uint32_t event, uint32_t value) {
    gf_queueClientEvent({ac.objectId, event, value});
}

inline void lf_gear(const LiveAc& ac, uint32_t down) {
    if (!gf_isRotorcraft(ac)) lf_event(ac, kClientGearSet, down);
}

inline void lf_lights(const LiveAc& ac, uint32_t nav, uint32_t beacon, uint32_t landing, uint32_t taxi,
                      uint32_t strobes, uint32_t logo, uint32_t cabin) {
    const uint32_t values[7] = {nav, beacon, landing, taxi, strobes, logo, cabin};
    gf_queueLights(ac.objectId, values);
}

}  // namespace vorn
