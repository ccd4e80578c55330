#pragma once
// A generated apron for the benchmarks of the parking: 500 stands in rows of
// 25, 80 m by 60 m apart, each linked to its row neighbours and holding 30
// options on every weekday (real and soft, of airline SWR), every fifth a
// ramp stand; and the static aircraft that stand on it.
#include <cstdint>
#include <string>
#include <vector>

#include "airports/park_stands.h"
#include "core/geometry.h"
#include "core/time_text.h"
#include "traffic/live_aircraft.h"

namespace bench {

inline constexpr int kApronStands = 500;
inline constexpr int kApronPerRow = 25;
inline constexpr int kApronOptionsPerDay = 30;
inline constexpr double kApronDegPerMetre = 1.0 / 111120.0;
inline constexpr vorn::LatLon kApronOrigin{47.0, 8.0};

inline std::vector<vorn::ParkStand> apron() {
    using namespace vorn;
    std::vector<ParkStand> stands;
    for (int i = 0; i < kApronStands; ++i) {
        const LatLon at{kApronOrigin.lat + (i / kApronPerRow) * 80.0 * kApronDegPerMetre,
                        kApronOrigin.lon + (i % kApronPerRow) * 60.0 * kApronDegPerMetre};
        std::vector<StandOption> options;
        uint32_t id = 0;
        for (uint32_t day = 1; day <= 7; ++day)
            for (int k = 0; k < kApronOptionsPerDay; ++k) {
                StandOption o;
                o.airline = "SWR";
                o.type = "A320";
                o.callsign = "SWR" + std::to_string(i * 1000 + k);
                o.key = "HB" + std::to_string(i * 1000 + k);
                o.weekday = day;
                o.slots = uint64_t{3} << ((k * 7 + i) % 46);
                o.optionId = ++id;
                o.kind = k % 2 == 0 ? kRealOption : kSoftOption;
                options.push_back(std::move(o));
            }
        ParkStand stand =
            gf_parkPosition("S" + std::to_string(i), std::move(options), at, 0.0, 25.0, 1, i % 5 == 0 ? 0 : 1, 1);
        if (i % kApronPerRow != 0) stand.adjacent.push_back(static_cast<uint32_t>(i));
        if (i % kApronPerRow != kApronPerRow - 1) stand.adjacent.push_back(static_cast<uint32_t>(i + 2));
        stands.push_back(std::move(stand));
    }
    return stands;
}

// An active static aircraft of the stand's second option on the stand,
// parked three half hours ago.
inline vorn::StaticAc& addStaticOn(const vorn::ParkStand& s, uint32_t id) {
    using namespace vorn;
    AircraftData data;
    data.airline = "SWR";
    data.type = "A320";
    data.callsign = s.options[1].callsign + "*";
    data.workCallsign = s.options[1].callsign;
    data.registration = s.options[1].key;
    data.halfWingspan = 17.0 / 1852.0;
    data.id = id;
    StaticAc& ac =
        liveTraffic.staticAircraft.emplace_back(std::move(data), s.id, s.position.lat, s.position.lon, s.headingRad, false);
    ac.status = LiveAcStatus::active;
    ac.parkedSlot = static_cast<uint64_t>(gf_slotsBefore(gf_weekdayAndHalfHour(), 3));
    return ac;
}

}  // namespace bench
