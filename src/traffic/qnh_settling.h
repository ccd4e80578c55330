#pragma once
// A new QNH reaches an airborne aircraft gradually: the QNH correction it
// flies moves toward the one its next point was reported under no faster than
// a gentle change of level, and never turns its reported climb or descent
// around. Without it a QNH that arrives or changes in flight would lift or
// drop every airborne aircraft by 27 ft per hPa within one segment.
#include "traffic/live_aircraft.h"

namespace vorn {

// The QNH correction flown moves by at most this (ft/min): a change of
// 22 hPa (about 600 ft) settles in about two minutes.
inline constexpr double kQnhSettleFpm = 300.0;
// Against the way its reports go from one point to the next, the correction
// moves by at most this share of that way: the aircraft keeps climbing or
// descending with its reports at half their rate or more.
inline constexpr double kQnhAgainstWayShare = 0.5;
// A next point reported climbing or descending at least this fast (ft/min)
// is a trend the correction does not work against while the reported way to
// it is level.
inline constexpr double kQnhTrendFpm = 200.0;

// Both the front point (whose correction the aircraft flies) and `next` in
// the air: `next`'s altitude and correction move from its own correction to
// the one the aircraft reaches over `ticks`.
void gf_settleQnhCorrection(const LiveAc& ac, PathPoint& next, double ticks);

}  // namespace vorn
