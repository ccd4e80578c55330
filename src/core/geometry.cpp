/*
 * Spherical navigation on a sphere of kEarthRadiusNm, plus sampling of quadratic Bezier ground
 * curves. All angles go through kDegToRad on the way in and kRadToDeg on the way out.
 */
#include "core/geometry.h"

#include <algorithm>

namespace vorn {

namespace {

double lf_square(double x) { return x * x; }

// Rounding can carry a sine or a haversine a hair beyond its range.
double lf_clampUnit(double x) { return std::clamp(x, -1.0, 1.0); }

}  // namespace

double gf_distanceNm(const LatLon& from, const LatLon& to) {
    const double lat1 = from.lat * kDegToRad;
    const double lat2 = to.lat * kDegToRad;
    const double dLat = lat2 - lat1;
    const double dLon = (to.lon - from.lon) * kDegToRad;
    // The clamp keeps 1 - a non-negative so the square root is defined.
    const double a = std::clamp(
        lf_square(std::sin(dLat / 2)) + std::cos(lat1) * std::cos(lat2) * lf_square(std::sin(dLon / 2)), 0.0, 1.0);
    // Using the diameter gives the usual 2R atan2 form; antipodes give a = 1 and pi/2 times the
    // diameter, 10800 nm.
    return std::atan2(std::sqrt(a), std::sqrt(1.0 - a)) * kEarthDiameterNm;
}

double gf_distanceNm(double lat1, double lon1, double lat2, double lon2) {
    return gf_distanceNm(LatLon{lat1, lon1}, LatLon{lat2, lon2});
}

double gf_initialBearing(const LatLon& from, const LatLon& to) {
    const double lat1 = from.lat * kDegToRad;
    const double lat2 = to.lat * kDegToRad;
    const double dLon = (to.lon - from.lon) * kDegToRad;
    double theta = std::atan2(std::sin(dLon) * std::cos(lat2),
                              std::cos(lat1) * std::sin(lat2) - std::sin(lat1) * std::cos(lat2) * std::cos(dLon));
    // atan2 returns (-pi, pi]; due west gives -pi/2, which becomes 3pi/2.
    if (theta < 0) theta += kTwoPi;
    return theta;
}

LatLon gf_destinationPoint(const LatLon& start, double bearingRad, double distanceFt) {
    // The angular distance in radians is feet over the earth radius in feet.
    const double delta = distanceFt * kPerEarthRadiusFt;
    const double lat1 = start.lat * kDegToRad;
    const double lon1 = start.lon * kDegToRad;
    const double lat2 = std::asin(
        lf_clampUnit(std::sin(lat1) * std::cos(delta) + std::cos(lat1) * std::sin(delta) * std::cos(bearingRad)));
    double lon2 = lon1 + std::atan2(std::sin(bearingRad) * std::sin(delta) * std::cos(lat1),
                                    std::cos(delta) - std::sin(lat1) * std::sin(lat2));
    // Wraps into [-pi, pi]: 179 degrees plus 2 east becomes -179.
    lon2 = std::remainder(lon2, kTwoPi);
    return LatLon{lat2 * kRadToDeg, lon2 * kRadToDeg};
}

bool gf_posOnCurve(const GroundCurve& c, double t, LatLon& position, double& headingRad) {
    if (std::isnan(c.controlEast) || std::isnan(c.controlNorth)) return false;
    // The negated tests also reject a NaN t or span.
    if (!(t >= c.t0 && t <= c.t1)) return false;
    const double span = c.t1 - c.t0;
    if (!(span > 0.0)) return false;
    const double u = (t - c.t0) / span;
    if (!(u >= 0.0 && u <= 1.0)) return false;

    // The derivative of B(u) = 2(1-u)u P1 + u^2 P2 gives the heading, measured clockwise from
    // north. With control (100 E, 0 N) and end (100 E, 100 N), u = 0.5 gives dE = dN = 100, a
    // heading of pi/4.
    const double dE = 2 * (1 - u) * c.controlEast + 2 * u * (c.endEast - c.controlEast);
    const double dN = 2 * (1 - u) * c.controlNorth + 2 * u * (c.endNorth - c.controlNorth);
    double heading = std::atan2(dE, dN);
    if (heading < 0) heading += kTwoPi;
    else if (heading > kTwoPi) heading -= kTwoPi;

    // For the same curve and u, the position is 75 m east and 25 m north of the origin.
    const double east = 2 * (1 - u) * u * c.controlEast + u * u * c.endEast;
    const double north = 2 * (1 - u) * u * c.controlNorth + u * u * c.endNorth;
    const double cosLat = std::cos((c.originLat > 180.0 ? c.originLat - 360.0 : c.originLat) * kDegToRad);
    const LatLon at{c.originLat + north / kGroundMetresPerDegree,
                    c.originLon + east / (kGroundMetresPerDegree * cosLat)};
    if (!std::isfinite(at.lat) || !std::isfinite(at.lon) || !std::isfinite(heading)) return false;
    position = at;
    headingRad = heading;
    return true;
}

}  // namespace vorn
