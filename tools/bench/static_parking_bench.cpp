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
#include "bench_apron.h"
#include "core/settings.h"
#include "core/time_text.h"
#include "traffic/live_aircraft.h"
#include "traffic/static_calculation.h"

namespace {

using namespace vorn;

constexpr int kStands = bench::kApronStands;
constexpr int kStatic = 150;
constexpr double kDegPerMetre = bench::kApronDegPerMetre;
const LatLon kOrigin = bench::kApronOrigin;

void lf_standStatic(const std::vector<ParkStand>& stands) {
    liveTraffic.staticAircraft.clear();
    for (int i = 0; i < kStatic; ++i) bench::addStaticOn(stands[static_cast<size_t>(i * 3)], static_cast<uint32_t>(i + 1));
}

}  // namespace

int main() {
    MAX_FIT.value.store(47);
    PARK_SOFT.value.store(true);
    parking_percentage.value.store(30);
    AirportStandService service;
    gf_setStandService(&service);
    service.setStands(bench::apron());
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
