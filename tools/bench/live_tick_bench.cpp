// One tick of the traffic driver (lf_handleAddingStack) with many active
// airborne live aircraft, each following its path points, beside active
// static parked aircraft: microseconds per tick and the share of one core at
// 100 ticks a second, for a growing number of live aircraft.
//   bench_live_tick [live aircraft] [static aircraft]
// Without arguments: 500 and 500, then the growth from 100 to 1,000 live
// aircraft, then the same with parking: the airports side's stand service at
// a loaded airport of 500 stands, 450 static aircraft on its stands and 50 of
// the 500 live aircraft taxiing at 10 kt to the other 50 (from 1 km away:
// they taxi through the whole measurement); and the longest tick that also
// renews the static parking (gf_adjustParking).
// The simulator's side is a stand-in: the requests are answered at once and
// the outgoing queues are emptied every tick, as the SimClient thread would.
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "airports/park_stands.h"
#include "airports/park_airport_load.h"
#include "airports/stand_service.h"
#include "bench.h"
#include "bench_apron.h"
#include "core/geometry.h"
#include "core/settings.h"
#include "core/time_text.h"
#include "simlink/sim_queues.h"
#include "simlink/sim_state.h"
#include "traffic/incoming_traffic.h"
#include "traffic/live_aircraft.h"
#include "traffic/live_traffic.h"
#include "traffic/park_airport_state.h"
#include "traffic/sim_requests.h"
#include "traffic/static_calculation.h"
#include "traffic/udp_readers.h"
#include "traffic/traffic_driver.h"

namespace {

using namespace vorn;

constexpr long kTicksPerRound = 2000;  // 20 s of traffic
constexpr int kRounds = 9;
// Reports 2 s apart, enough for the warm-up and every round.
constexpr uint32_t kReportTicks = 200;
constexpr uint32_t kReports = (kRounds + 1) * kTicksPerRound / kReportTicks + 10;
constexpr double kTicksPerSecond = 100.0;
// With parking: live aircraft taxiing to stands, from this far south of them.
constexpr size_t kTaxiing = 50;
constexpr double kTaxiStartMetres = 1000.0;
constexpr double kTaxiKt = 10.0;
constexpr double kFeetPerMetre = 3.28084;
constexpr double kKtToFeetPerSecond = 1.68781;
constexpr int kRenewals = 20;

class AnsweringSimulator final : public SimRequests {
public:
    bool requestAcInRange(uint32_t) override { return true; }
    bool requestStaticCg(uint32_t) override { return true; }
    bool allLightsToggle(uint32_t) override { return true; }
    bool setFlightPlan(uint32_t, const std::string&) override { return true; }
    bool setSpoilersThrottles(uint32_t, double, double) override { return true; }
};

// Live aircraft on straight lines at FL350, 450 kt, spread over the range;
// static aircraft parked on their stands.
void lf_fill(size_t live, size_t statics) {
    gf_clearTrafficAndParking();
    gf_reserveTrafficVectors();
    gf_resetSimQueues();
    trafficTick.store(0);
    for (size_t i = 0; i < live; ++i) {
        const double angle = kTwoPi * static_cast<double>(i) / static_cast<double>(live);
        const LatLon start{47.0 + 0.3 * std::cos(angle), 8.0 + 0.4 * std::sin(angle)};
        const double track = std::fmod(angle + 1.0, kTwoPi);
        AircraftData data;
        data.id = 100000 + static_cast<uint32_t>(i);
        data.callsign = fmt::format("BEN{}", i);
        data.airline = "BEN";
        data.type = "A320";
        data.sizeCategory = static_cast<uint32_t>(SizeCategory::Large);
        data.maxClimbStep = 0.6;
        data.halfWingspan = 0.0097;
        data.cgHeight = 8;
        data.rotationPitch = -6 * kDegToRad;
        data.climbPitch = -16 * kDegToRad;
        data.baseTurnRate = data.turnRate = 0.07 * kDegToRad;
        PathPoint p;
        p.altitude = 35000;
        p.groundSpeed = p.trueAirspeed = 450;
        p.track = track * kRadToDeg;
        p.airborne = true;
        p.id = data.id;
        LiveAc ac(p, std::move(data), 0.0);
        ac.path.clear();
        for (uint32_t k = 0; k < kReports; ++k) {
            // 450 kt for 2 s: 1,520 ft per report, with a slow turn.
            const LatLon at = gf_destinationPoint(start, track + 0.002 * k, 1520.0 * k);
            p.lat = at.lat;
            p.lon = at.lon;
            p.dueTick = k * kReportTicks;
            p.track = std::fmod(track + 0.002 * k, kTwoPi) * kRadToDeg;
            ac.path.push_back(p);
        }
        ac.lat = start.lat;
        ac.lon = start.lon;
        ac.altitude = 35000;
        ac.heading = track;
        ac.heightAboveGround = 34000;
        ac.objectId = 1000 + static_cast<uint32_t>(i);
        ac.status = LiveAcStatus::active;
        ac.setPhase(LiveAcPhase::flying);
        liveTraffic.liveAircraft.push_back(std::move(ac));
    }
    for (size_t i = 0; i < statics; ++i) {
        AircraftData data;
        data.id = 1 + static_cast<uint32_t>(i);
        data.callsign = fmt::format("STA{}*", i);
        StaticAc ac(std::move(data), static_cast<uint32_t>(i + 1), 47.0, 8.0 + 0.0005 * static_cast<double>(i), 0.0,
                    false);
        ac.objectId = 5000 + static_cast<uint32_t>(i);
        ac.status = LiveAcStatus::active;
        liveTraffic.staticAircraft.push_back(std::move(ac));
    }
}

// With parking: the stand service of a loaded apron, static aircraft on its
// stands from the 51st, and live aircraft taxiing north to the first 50.
void lf_fillParking(size_t live) {
    lf_fill(live - kTaxiing, 0);
    AirportStandService& service = gf_parkAirportStands();
    service.setAirportCode("LSZH");
    service.setStands(bench::apron());
    gf_setStandService(&service);
    gf_setTrafficParkAirport(ParkAirportPlace{"LSZH", bench::kApronOrigin, 0.0, "ZRH"});
    trafficReader.referenceElevation.store(0.0);
    std::vector<ParkStand>& stands = *service.stands();
    for (size_t i = kTaxiing; i < stands.size(); ++i) {
        bench::addStaticOn(stands[i], 1 + static_cast<uint32_t>(i)).objectId = 5000 + static_cast<uint32_t>(i);
        stands[i].occupied = true;
    }
    for (size_t i = 0; i < kTaxiing; ++i) {
        ParkStand& stand = stands[i];
        const LatLon start = gf_destinationPoint(stand.position, kTwoPi / 2.0, kTaxiStartMetres * kFeetPerMetre);
        AircraftData data;
        data.id = 200000 + static_cast<uint32_t>(i);
        data.callsign = fmt::format("TAX{}", i);
        data.airline = "TAX";
        data.type = "A320";
        data.sizeCategory = static_cast<uint32_t>(SizeCategory::Large);
        data.halfWingspan = 0.0097;
        data.cgHeight = 8;
        data.baseTurnRate = data.turnRate = 3.0 * kDegToRad;
        PathPoint p;
        p.groundSpeed = p.trueAirspeed = kTaxiKt;
        p.id = data.id;
        LiveAc ac(p, std::move(data), 0.0);
        ac.path.clear();
        const double stepFeet = kTaxiKt * kKtToFeetPerSecond * kReportTicks / kTicksPerSecond;
        for (uint32_t k = 0; k < kReports; ++k) {
            const double along = std::min(stepFeet * k, kTaxiStartMetres * kFeetPerMetre);
            const LatLon at = gf_destinationPoint(start, 0.0, along);
            p.lat = at.lat;
            p.lon = at.lon;
            p.dueTick = k * kReportTicks;
            p.groundSpeed = along < kTaxiStartMetres * kFeetPerMetre ? kTaxiKt : 0.0;
            p.standing = p.groundSpeed == 0.0;
            ac.path.push_back(p);
        }
        ac.lat = start.lat;
        ac.lon = start.lon;
        ac.heading = 0.0;
        ac.onGround = true;
        ac.heightAboveGround = 0;
        ac.objectId = 3000 + static_cast<uint32_t>(i);
        ac.status = LiveAcStatus::active;
        ac.setPhase(LiveAcPhase::taxi);
        ac.standId = stand.id;
        ac.standLat = stand.position.lat;
        ac.standLon = stand.position.lon;
        ac.standHeading = stand.headingRad;
        stand.occupied = true;
        liveTraffic.liveAircraft.push_back(std::move(ac));
    }
}

void lf_clearParking() {
    gf_clearTrafficAndParking();
    gf_setTrafficParkAirport(std::nullopt);
    trafficReader.referenceElevation.store(std::nullopt);
    gf_setStandService(nullptr);
    gf_parkAirportStands().clearStands();
}

// What the SimClient thread does with the queues on a frame.
void lf_frame() {
    std::lock_guard lock(simQueueMutex);
    clientEventQueue.clear();
    createQueue.clear();
    removeQueue.clear();
    positionSendBuffer->clear();
}

bench::Figure lf_measure(size_t live, size_t statics, bool parking = false) {
    if (parking)
        lf_fillParking(live);
    else
        lf_fill(live, statics);
    const bench::Figure f = bench::measure(
        [](long ticks) {
            for (long t = 0; t < ticks; ++t) {
                lf_handleAddingStack();
                lf_frame();
            }
        },
        kTicksPerRound, kRounds);
    bench::keep(liveTraffic.liveAircraft.size());
    if (liveTraffic.liveAircraft.size() != live) std::fprintf(stderr, "aircraft lost during the run!\n");
    return f;
}

void lf_report(size_t live, size_t statics, bool parking = false) {
    const bench::Figure f = lf_measure(live, statics, parking);
    const double us = f.medianNsPerOp / 1000.0;
    bench::report(parking ? fmt::format("lf_handleAddingStack with parking, {} live ({} taxiing to stands) + {} static "
                                        "at a {}-stand airport",
                                        live, kTaxiing, liveTraffic.staticAircraft.size(), bench::kApronStands)
                          : fmt::format("lf_handleAddingStack, {} live + {} static", live, statics),
                  f);
    std::printf("    %.1f us per tick, %.2f %% of one core at 100 ticks/s, %.3f us per live aircraft\n", us,
                us * kTicksPerSecond / 10000.0, us / static_cast<double>(live));
    if (parking) {
        const auto taxiing = std::count_if(liveTraffic.liveAircraft.begin(), liveTraffic.liveAircraft.end(),
                                           [](const LiveAc& ac) { return ac.phase == LiveAcPhase::taxi && ac.standId != 0; });
        std::printf("    at the end %ld of the %zu aircraft still taxi to their stands\n", static_cast<long>(taxiing),
                    kTaxiing);
    }
}

// The ticks that also renew the static parking: one renewal a tick, the
// static aircraft active again before each.
void lf_reportRenewals(size_t live) {
    lf_fillParking(live);
    std::vector<double> us;
    for (int r = 0; r < kRenewals; ++r) {
        for (StaticAc& ac : liveTraffic.staticAircraft) ac.status = LiveAcStatus::active;
        const auto start = std::chrono::steady_clock::now();
        lf_handleAddingStack();
        gf_adjustParking();
        lf_frame();
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(us.begin(), us.end());
    std::printf("%-60s median %.1f us, longest %.1f us (%d ticks)\n", "a tick with a renewal (gf_adjustParking)",
                us[us.size() / 2], us.back(), kRenewals);
    lf_clearParking();
}

}  // namespace

int main(int argc, char** argv) {
    AnsweringSimulator simulator;
    gf_setSimRequests(&simulator);
    simRunning.store(true);
    // No simulator link: the user aircraft's request is not made.
    simRequestFailed.store(true);
    if (argc >= 2) {
        lf_report(std::strtoul(argv[1], nullptr, 10), argc >= 3 ? std::strtoul(argv[2], nullptr, 10) : 500);
    } else {
        lf_report(500, 500);
        for (const size_t live : {100, 250, 500, 1000}) lf_report(live, 500);
        MAX_FIT.value.store(47);
        PARK_SOFT.value.store(true);
        parking_percentage.value.store(30);
        lf_report(500, 0, true);
        lf_clearParking();
        lf_reportRenewals(500);
    }
    gf_clearTrafficAndParking();
    gf_setSimRequests(nullptr);
    return 0;
}
