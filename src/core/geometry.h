#pragma once
// Great-circle geometry on a sphere on which one minute of arc is one nautical
// mile, and the quadratic ground-path curve that aircraft follow when they
// turn on the ground. Positions are degrees, north and east positive.
#include <cmath>

namespace vorn {

struct LatLon {
    double lat = 0.0;  // degrees
    double lon = 0.0;  // degrees
};

inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kDegToRad = 0.017453292519943295;
inline constexpr double kRadToDeg = 57.29577951308232;
// Earth radius in nautical miles: one minute of arc is one nautical mile.
inline constexpr double kEarthRadiusNm = 3437.746770784939;
inline constexpr double kEarthDiameterNm = 6875.493541569878;
// One over the earth radius in feet (20888146.40466385 ft).
inline constexpr double kPerEarthRadiusFt = 4.787404208238998e-8;
// Lengths of one nautical mile.
inline constexpr double kMetersPerNauticalMile = 1852.0;
inline constexpr double kNauticalMilesPerMeter = 1.0 / kMetersPerNauticalMile;
inline constexpr double kFeetPerNauticalMile = 6076.11549;
// Metres per degree of latitude on the ground path.
inline constexpr double kGroundMetresPerDegree = 111132.95;
// Two positions lie on each other when their latitudes and their longitudes
// each differ by less than this (degrees); a difference of this much or more
// in either is a move.
inline constexpr double kSamePlaceDeg = 1e-8;

inline bool gf_samePlace(const LatLon& a, const LatLon& b) {
    return std::fabs(a.lat - b.lat) < kSamePlaceDeg && std::fabs(a.lon - b.lon) < kSamePlaceDeg;
}

// Nautical miles per degree of latitude: one minute of arc is one mile.
inline constexpr double kNmPerDegreeLat = 60.0;
// Rounding room of the latitude test below (nm, a fraction of a millimetre).
inline constexpr double kLatitudeTestMarginNm = 1e-6;

// True when the latitudes alone put two positions more than reachNm apart:
// a cheap test before the great-circle distance, which is never shorter.
inline bool gf_beyondByLatitude(const LatLon& a, const LatLon& b, double reachNm) {
    return std::fabs(a.lat - b.lat) * kNmPerDegreeLat > reachNm + kLatitudeTestMarginNm;
}

// Haversine distance in nautical miles.
double gf_distanceNm(const LatLon& from, const LatLon& to);
double gf_distanceNm(double lat1, double lon1, double lat2, double lon2);

// Initial true bearing from one point to another, radians in [0, 2*pi).
double gf_initialBearing(const LatLon& from, const LatLon& to);

// The point reached from start along a bearing (radians) after a distance in
// feet; the longitude stays within [-180, 180].
LatLon gf_destinationPoint(const LatLon& start, double bearingRad, double distanceFt);

// One segment of a ground path: a quadratic Bezier curve from the origin
// (offset 0, 0) over a control point to an end point, in a flat frame of
// metres around the origin, run through while a parameter goes from t0 to t1.
// The field order is fixed; note end point north first, control point east
// first. A NaN control offset marks a segment without a curve.
struct GroundCurve {
    double originLat = 0.0;  // degrees
    double originLon = 0.0;  // degrees
    double t0 = 0.0;
    double endNorth = 0.0;  // metres
    double endEast = 0.0;   // metres
    double t1 = 0.0;
    double controlEast = NAN;   // metres
    double controlNorth = NAN;  // metres
};

// The position and heading (radians, [0, 2*pi]) at parameter t of the curve.
// False, with position and heading untouched, for a segment without a curve,
// a t outside [t0, t1], a segment with t0 == t1 and a result that is not finite.
bool gf_posOnCurve(const GroundCurve& curve, double t, LatLon& position, double& headingRad);

}  // namespace vorn
