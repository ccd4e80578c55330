#pragma once
// Stands of a park airport for tests: a row of plain stands, and a builder of
// single stands placed by metre offsets, with flags and stand options.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "airports/park_stands.h"
#include "core/geometry.h"

namespace vorn {

// A row of stands from the position northward, 0.0006 degrees (66 m) apart,
// facing east, with a radius of 0.02 nm; ids from 1, names prefix and number.
std::vector<ParkStand> gf_standRow(LatLon position, uint32_t count, const std::string& prefix);

namespace test {

// An option of the key on the weekday at the half hours, of that id and kind.
StandOption optionOf(const std::string& key, uint32_t weekday, std::initializer_list<int> halfHours, uint32_t id,
                     uint32_t kind = kRealOption);
// The set of half hours as a 64-bit word.
uint64_t halfHoursOf(std::initializer_list<int> halfHours);

// A stand of the radius (metres) at the origin, facing north; placed, flagged
// and given options by the calls that follow.
class StandBuilder {
public:
    StandBuilder(std::string name, double radiusMetres);
    // North and east of the origin, in metres.
    StandBuilder& at(LatLon origin, double northMetres, double eastMetres);
    StandBuilder& flag(bool ParkStand::*which);
    StandBuilder& option(StandOption option);
    ParkStand build() const { return stand_; }
    operator ParkStand() const { return stand_; }

private:
    ParkStand stand_;
};

}  // namespace test
}  // namespace vorn
