#pragma once
// Which reports are mirrored, and which aircraft are on the ground.
#include <optional>
#include <string_view>

#include "aircraft/traffic_record.h"
#include "core/geometry.h"

namespace vorn {

// The elevation (feet) that stands for the park airport's while none is set.
inline constexpr double kNoParkAirportElevationFt = -1000.0;

// False for a record without a type, for the emitter categories of gliders,
// balloons, ultralights and vehicles, and for the special type codes.
bool lf_filterByCategory(const TrafficRecord& record, std::string_view category);
// BALL, EMER, GLID, GRND, GND, PARA, SERV, SHIP, VENT.
bool lf_isSpecialTypeCode(std::string_view type);
// The ground test on the altitude above sea level (feet, the reported pressure
// altitude corrected by the QNH) and ground speed (knots), against the
// park airport's elevation (kNoParkAirportElevationFt when none is set).
bool gf_isOnGround(double altitudeFt, double groundSpeedKt, std::optional<double> referenceElevationFt);
// Ground reports are mirrored within this distance of the park airport (nautical miles).
inline constexpr double kGroundReportRadiusNm = 5.0;
// Ground reports at the position are mirrored: a park airport is set and lies
// within kGroundReportRadiusNm. Ground traffic anywhere else is never mirrored.
bool gf_groundReportsMirrored(LatLon position);

}  // namespace vorn
