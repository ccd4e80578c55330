#include "traffic/traffic_filters.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "traffic/park_airport_state.h"

namespace vorn {
namespace {

constexpr double kHighAltitudeFt = 14000.0;
constexpr double kAlwaysGroundSpeedKt = 35.0;

}  // namespace

bool lf_isSpecialTypeCode(std::string_view type) {
    static constexpr std::array<std::string_view, 9> kSpecial{"BALL", "EMER", "GLID", "GRND", "GND",
                                                              "PARA", "SERV", "SHIP", "VENT"};
    return std::find(kSpecial.begin(), kSpecial.end(), type) != kSpecial.end();
}

bool lf_filterByCategory(const TrafficRecord& record, std::string_view category) {
    if (record.type.empty()) return false;
    if (category.empty() || category == "null") return true;
    if (category == "B1" || category == "B2" || category == "B4" || category == "C1" || category == "C2") return false;
    return !lf_isSpecialTypeCode(record.type);
}

bool gf_isOnGround(double a, double g, std::optional<double> referenceElevationFt) {
    if (a <= 0) return true;
    if (a < kHighAltitudeFt) {
        const double d = a - referenceElevationFt.value_or(kNoParkAirportElevationFt);
        const double ad = std::fabs(d);
        if (d <= 0 || (ad <= 45 && g <= 120) || (ad <= 90 && g <= 80) || (ad <= 120 && g <= 43)) return true;
    }
    return g <= kAlwaysGroundSpeedKt;
}

bool gf_groundReportsMirrored(LatLon position) {
    const auto park = gf_trafficParkAirport();
    return park && gf_distanceNm(park->position, position) <= kGroundReportRadiusNm;
}

}  // namespace vorn
