// The static parking of a large airport: a generated apron of 500 stands in
// rows, each with its neighbours and 30 options on every weekday (real and
// soft), 150 static aircraft standing, Max fit 47. Measured: the fresh
// calculation and the renewal, the stand searches for live aircraft, and the
// choice of a stand after options changed on one stand and on all of them.
// The floor is one plain walk over every option of every stand.
#include <cstdio>
#include <string>

#include "airports/nearest_stand.h"
#include "airports/stand_service.h"
#include "bench.h"
#include "core/settings.h"
#include "core/time_text.h"
#include "traffic/live_aircraft.h"
#include "traffic/static_calculation.h"

namespace {

using namespace vorn;

constexpr int kStands = 500;
constexpr int kPerRow = 25;
constexpr int kOptionsPerDay = 30;
constexpr int kStatic = 150;
constexpr double kDegPerMetre = 1.0 / 111120.0;
const LatLon kOrigin{47.0, 8.0};

std::vector<ParkStand> lf_apron() {
    std::vector<ParkStand> stands;
    for (int i = 0; i < kStands; ++i) {
        const LatLon at{kOrigin.lat + (i / kPerRow) * 80.0 * kDegPerMetre, kOrigin.lon + (i % kPerRow) * 60.0 * kDegPerMetre};
        std::vector<StandOption> options;
        uint32_t id = 0;
        for (uint32_t day = 1; day <= 7; ++day)
            for (int k = 0; k < kOptionsPerDay; ++k) {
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
        ParkStand stand = gf_parkPosition("S" + std::to_string(i), std::move(options), at, 0.0, 25.0, 1, i % 5 == 0 ? 0 : 1, 1);
        if (i % kPerRow != 0) stand.adjacent.push_back(static_cast<uint32_t>(i));
        if (i % kPerRow != kPerRow - 1) stand.adjacent.push_back(static_cast<uint32_t>(i + 2));
        stands.push_back(std::move(stand));
    }
    return stands;
}

void lf_standStatic(const std::vector<ParkStand>& stands) {
    liveTraffic.staticAircraft.clear();
    for (int i = 0; i < kStatic; ++i) {
        const ParkStand& s = stands[static_cast<size_t>(i * 3)];
        AircraftData data;
        data.airline = "SWR";
        data.type = "A320";
        data.callsign = s.options[1].callsign + "*";
        data.workCallsign = s.options[1].callsign;
        data.registration = s.options[1].key;
        data.halfWingspan = 17.0 / 1852.0;
        data.id = static_cast<uint32_t>(i + 1);
        StaticAc& ac = liveTraffic.staticAircraft.emplace_back(std::move(data), s.id, s.position.lat, s.position.lon, 0.0, false);
        ac.status = LiveAcStatus::active;
        ac.parkedSlot = static_cast<uint64_t>(gf_slotsBefore(gf_weekdayAndHalfHour(), 3));
    }
}

}  // namespace

int main() {
    MAX_FIT.value.store(47);
    PARK_SOFT.value.store(true);
    parking_percentage.value.store(30);
    AirportStandService service;
    gf_setStandService(&service);
    service.setStands(lf_apron());
    lf_standStatic(*service.stands());

    bench::report("floor: one walk over all options", bench::measure([&](long n) {
        for (long r = 0; r < n; ++r) {
            uint64_t bits = 0;
            for (const ParkStand& s : *service.stands())
                for (const StandOption& o : s.options) bits ^= o.slots + o.optionId + o.weekday;
            bench::keep(bits);
        }
    }, 1));
    bench::report("gf_calcStaticParking", bench::measure([&](long n) {
        for (long r = 0; r < n; ++r) gf_calcStaticParking();
    }, 1));
    bench::report("gf_adjustParking", bench::measure([&](long n) {
        for (long r = 0; r < n; ++r) {
            for (StaticAc& ac : liveTraffic.staticAircraft) ac.status = LiveAcStatus::active;
            gf_adjustParking();
        }
    }, 1));

    AircraftData ac;
    ac.airline = "EZY";
    ac.type = "A320";
    ac.callsign = "EZY1234";
    ac.halfWingspan = 17.0 / 1852.0;
    const LatLon apron{kOrigin.lat + 5 * 80.0 * kDegPerMetre, kOrigin.lon + 12 * 60.0 * kDegPerMetre};
    const int64_t now = gf_weekdayAndHalfHour();
    constexpr long kCalls = 10000;
    bench::report("findStandNear (10,000 calls)", bench::measure([&](long n) {
        for (long i = 0; i < n; ++i) bench::keep(service.findStandNear(apron, ac, kWideStandSearchNm, true));
    }, kCalls, 3));
    bench::report("nearestStand (10,000 calls, moving)", bench::measure([&](long n) {
        for (long i = 0; i < n; ++i) bench::keep(service.nearestStand({apron.lat + (i % 2) * 1e-6, apron.lon}));
    }, kCalls, 3));
    bench::report("chooseStand (10,000 calls)", bench::measure([&](long n) {
        for (long i = 0; i < n; ++i) bench::keep(service.chooseStand(now, ac, true));
    }, kCalls, 3));
    // The choice keeps each stand's options ready until they change: with a
    // change on one stand before each call, and on every stand.
    bench::report("chooseStand after one stand's options changed", bench::measure([&](long n) {
        for (long i = 0; i < n; ++i) {
            gf_standOptionsChanged((*service.stands())[static_cast<size_t>(i % kStands)]);
            bench::keep(service.chooseStand(now, ac, true));
        }
    }, kCalls, 3));
    bench::report("chooseStand after every stand's options changed", bench::measure([&](long n) {
        for (long i = 0; i < n; ++i) {
            for (ParkStand& s : *service.stands()) gf_standOptionsChanged(s);
            bench::keep(service.chooseStand(now, ac, true));
        }
    }, 10, 3));
    gf_setStandService(nullptr);
    return 0;
}
