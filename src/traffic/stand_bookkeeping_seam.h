#pragma once
// Until the stand bookkeeping lands: the making of way at a stand, the stand's
// cargo attribute and the recording of stand options, as small as the ground
// movement needs them.
#include <cstdint>
#include <vector>

#include "traffic/live_aircraft.h"
#include "traffic/park_stands.h"

namespace vorn {

// Records the stand for the aircraft at this weekday and half hour; true when
// an option was recorded (a key, the registration or else the callsign, and
// the stand exist).
bool lt_addStandOption(uint32_t standId, LiveAc& aircraft, int64_t weekdayAndHalfHour, bool mapFlag);
// Every other live aircraft that holds the stand gives way to the newcomer.
void lf_makeWayAtStand(LiveAc& newcomer, ParkStand& stand);
// A cargo aircraft parked on a cargo stand it did not take as one clears the
// stand's cargo attribute.
void lf_clearStandCargo(LiveAc& aircraft);
// An aircraft parked on an adjacent stand that the arriving one could touch is removed.
void lf_removeAdjacentCollider(uint32_t adjacentStandId, LiveAc& aircraft, const ParkStand& target);

// What lt_addStandOption recorded so far (the tests read it).
struct RecordedStandOption {
    uint32_t standId = 0;
    uint32_t aircraftId = 0;
    int64_t weekdayAndHalfHour = 0;
    bool mapFlag = false;
};
extern std::vector<RecordedStandOption> recordedStandOptions;

}  // namespace vorn
