/*
 * Builds ParkStand values for tests. It makes a row of stands spaced 0.0006 degrees of latitude
 * apart, half-hour slot masks, and stand options. StandBuilder converts a radius in metres to
 * nautical miles and metre offsets to degrees, then takes flags and options by chained calls.
 */
#include "support/stands.h"

#include <cmath>

#include <fmt/format.h>

namespace vorn {

namespace {

// 1852 metres to the nautical mile.
constexpr double kMetresToNm = 1.0 / 1852.0;
// One nautical mile per minute of latitude.
constexpr double kNmPerDegreeLatitude = 60.0;
constexpr double kDegToRadian = 0.017453292519943295;

}  // namespace

// Ids and name numbers start at 1, and the heading is π/2 radians; a count of 0 gives an empty
// row.
std::vector<ParkStand> gf_standRow(LatLon position, uint32_t count, const std::string& prefix) {
    std::vector<ParkStand> row;
    for (uint32_t i = 0; i < count; ++i) {
        ParkStand s;
        s.id = i + 1;
        s.name = fmt::format("{}{}", prefix, i + 1);
        s.position = {position.lat + 0.0006 * i, position.lon};
        s.headingRad = 1.5707963267948966;
        s.radiusNm = 0.02;
        row.push_back(s);
    }
    return row;
}

namespace test {

uint64_t halfHoursOf(std::initializer_list<int> halfHours) {
    uint64_t slots = 0;
    // Half hour h sets bit h, so duplicates add nothing; for example {0, 3} gives 9.
    for (const int h : halfHours) slots |= uint64_t{1} << h;
    return slots;
}

StandOption optionOf(const std::string& key, uint32_t weekday, std::initializer_list<int> halfHours, uint32_t id,
                     uint32_t kind) {
    StandOption o;
    o.key = key;
    o.weekday = weekday;
    o.slots = halfHoursOf(halfHours);
    o.optionId = id;
    o.kind = kind;
    return o;
}

StandBuilder::StandBuilder(std::string name, double radiusMetres) {
    stand_.name = std::move(name);
    // For example, 37.04 m gives 0.02 nm.
    stand_.radiusNm = radiusMetres * kMetresToNm;
}

StandBuilder& StandBuilder::at(LatLon origin, double northMetres, double eastMetres) {
    // About 9.0e-6 degrees per metre. East offsets are divided by cos(latitude) because meridians
    // converge: at 60° a metre east spans twice the degrees of a metre north.
    const double degreesPerMetre = kMetresToNm / kNmPerDegreeLatitude;
    stand_.position = {origin.lat + northMetres * degreesPerMetre,
                       origin.lon + eastMetres * degreesPerMetre / std::cos(origin.lat * kDegToRadian)};
    return *this;
}

// Sets the member named by the pointer to true; the builder offers no way to clear it.
StandBuilder& StandBuilder::flag(bool ParkStand::*which) {
    stand_.*which = true;
    return *this;
}

StandBuilder& StandBuilder::option(StandOption option) {
    stand_.options.push_back(std::move(option));
    return *this;
}

}  // namespace test
}  // namespace vorn
