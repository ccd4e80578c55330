#pragma once
// Parking: the search for a stand where the reports of a taxiing aircraft
// stop, the drive into it and the arrival. Worker thread only.
#include "core/geometry.h"
#include "traffic/live_aircraft.h"

namespace vorn {

// Within this distance of the stand position an aircraft has arrived.
inline constexpr double kStandReachedNm = 2.0 / kMetersPerNauticalMile;

// Takes a free stand near the last point (55 m when wide, else 20 m) and
// drives the aircraft into it; once per last-point position.
void try2Park(LiveAc& aircraft, bool wide);
// Appends the drive to the stand at the push speed and the stop on it.
void drive2Stand(LiveAc& aircraft, const LatLon& standPoint);
// The queue ran dry while parking: parked within 2 m, else taxiing again;
// removed when another aircraft has arrived on the stand meanwhile.
void lf_arriveAtStand(LiveAc& aircraft);

}  // namespace vorn
