#include "traffic/live_update.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "core/geometry.h"
#include "core/log.h"
#include "core/settings.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_queues.h"
#include "traffic/flight_movement.h"
#include "traffic/incoming_traffic.h"
#include "traffic/movement_common.h"
#include "traffic/path_points.h"
#include "traffic/spawning.h"
#include "traffic/traffic_driver.h"

namespace vorn {
namespace {

constexpr double kLowLightsFt = 10000.0;
constexpr double kCabinLightsAglFt = 2000.0;
constexpr double kSecondsPerMinute = 60.0;
constexpr double kTurnToleranceRad = 0.5 * kDegToRad;
constexpr double kCurveEndT = 0.999999;
constexpr double kMaxLatDeg = 90.0, kHalfCircleDeg = 180.0, kFullCircleDeg = 360.0;
// Taxi with the flaps of the take-off.
constexpr uint32_t kFlapsTaxi = kFlapsTakeOff;

double lf_normalHeading(double h) {
    h = std::fmod(h, kTwoPi);
    if (h < 0) h += kTwoPi;
    return h >= kTwoPi ? 0.0 : h;
}

// Turns the heading toward the target by at most the turn rate, the short way.
void lf_turnToward(LiveAc& ac, double target) {
    const double off = gf_normalTurn(target - ac.heading);
    if (std::fabs(off) <= kTurnToleranceRad) return;
    const double rate = std::fabs(ac.turnRate);
    ac.heading += std::clamp(off, -rate, rate);
}

// Longitude into (-180, 180]; a latitude beyond a pole comes back over it.
void lf_wrapPosition(LiveAc& ac) {
    if (ac.lat > kMaxLatDeg) {
        ac.lat = 2 * kMaxLatDeg - ac.lat;
        ac.lon += kHalfCircleDeg;
    } else if (ac.lat < -kMaxLatDeg) {
        ac.lat = -2 * kMaxLatDeg - ac.lat;
        ac.lon += kHalfCircleDeg;
    }
    ac.lat = std::clamp(ac.lat, -kMaxLatDeg, kMaxLatDeg);
    ac.lon = std::fmod(ac.lon, kFullCircleDeg);
    if (ac.lon > kHalfCircleDeg) ac.lon -= kFullCircleDeg;
    if (ac.lon <= -kHalfCircleDeg) ac.lon += kFullCircleDeg;
}

std::atomic<uint64_t> steppingExceptions{0};

void lf_removeAfterException(LiveAc& ac, const std::exception& e) {
    steppingExceptions.fetch_add(1, std::memory_order_relaxed);
    gf_logLine(fmt::format("{}: {} {}, sz:{}, fs:{}, st:{}", "updateLiveAc", e.what(), gf_liveAcText(ac),
                           ac.path.size(), gf_phaseName(static_cast<int>(ac.phase)),
                           gf_simStatusName(static_cast<int>(ac.status))));
    // Once: a removal under way is not started again.
    if (ac.status == LiveAcStatus::removingfromsim || ac.removeWhenActive || ac.eraseNow || ac.eraseWithdrawn) return;
    removeAircraftFromSim(ac);
}

}  // namespace

uint64_t gf_steppingExceptions() { return steppingExceptions.load(std::memory_order_relaxed); }

void gf_checkPosition(LiveAc& ac) {
    const double values[] = {ac.lat,      ac.lon,         ac.pitch,        ac.bank,
                             ac.heading,  ac.altitude,    ac.verticalSpeed, ac.trueAirspeed};
    for (const double v : values)
        if (!std::isfinite(v)) throw std::runtime_error("position or attitude not finite");
    lf_wrapPosition(ac);
    ac.heading = lf_normalHeading(ac.heading);
    // Bank and pitch are shown as reported or computed: the simulator takes any
    // finite angle, and a reported roll beyond the category's usual bank is real.
}

void lf_activateLiveAc(LiveAc& ac) {
    const bool rotor = gf_isRotorcraft(ac);
    const auto event = [&](uint32_t id, uint32_t value) { gf_queueClientEvent({ac.objectId, id, value}); };
    if (!ac.path.empty() && ac.path.front().airborne) {
        event(kClientEngineAutoStart, 0);
        if (!rotor) event(kClientSpoilersSet, 0);
        const uint32_t low = ac.altitude <= kLowLightsFt ? 1 : 0;
        const uint32_t cabin = ac.heightAboveGround >= kCabinLightsAglFt ? 1 : 0;
        const uint32_t lights[7] = {1, 1, low, 0, 1, low, cabin};
        gf_queueLights(ac.objectId, lights);
    } else {
        if (!rotor) event(kClientSpoilersSet, 0);
        const bool parked = ac.phase == LiveAcPhase::parked;
        uint32_t nav = 1;
        if (parked) {
            event(kClientEngineAutoShutdown, 0);
            nav = NAV_LIGHTS_WHILE_PARKED.value.load() ? 1 : 0;
        } else {
            event(kClientEngineAutoStart, 0);
        }
        const bool taxi = ac.phase == LiveAcPhase::taxi;
        const uint32_t lights[7] = {nav, parked ? 0u : 1u, 0, taxi ? 1u : 0u, 0, 1, 1};
        gf_queueLights(ac.objectId, lights);
        gf_setThrottle(ac, rotor ? kThrottleFull : kThrottleIdle);
        gf_setFlaps(ac, taxi ? kFlapsTaxi : kFlapsUp);
    }
    ac.status = LiveAcStatus::active;
}

void lf_moveOneTick(LiveAc& ac) {
    const bool curve = !std::isnan(ac.curve.controlEast) && !std::isnan(ac.curve.controlNorth);
    if (curve) {
        ac.curveT = std::clamp(ac.curveT + ac.curveTStep, 0.0, kCurveEndT);
        LatLon at;
        double along = 0;
        if (gf_posOnCurve(ac.curve, ac.curveT, at, along)) {
            ac.lat = at.lat;
            ac.lon = at.lon;
            lf_turnToward(ac, ac.phase == LiveAcPhase::pushing_back ? along + kPi : along);
        } else {
            gf_logLine(fmt::format("{} error in curve at index: {:.2F}", ac.callsign, ac.curveT));
        }
    } else {
        switch (ac.phase) {
            case LiveAcPhase::take_off:
            case LiveAcPhase::flying:
            case LiveAcPhase::parked:
            case LiveAcPhase::birth:
                ac.heading += ac.headingStep;
                ac.lat += ac.latStep;
                ac.lon += ac.lonStep;
                break;
            default:
                if (ac.phase == LiveAcPhase::parking || ac.turningToNext) lf_turnToward(ac, ac.bearingToNext);
                if (ac.phase != LiveAcPhase::pushed_back) {
                    ac.lat += ac.latStep;
                    ac.lon += ac.lonStep;
                }
                break;
        }
    }
    ac.heading = lf_normalHeading(ac.heading);

    if (ac.phase == LiveAcPhase::take_off) {
        lf_takeOffTick(ac);
    } else {
        if (ac.heightAboveGround < kFlareStartAglFt && ac.landing && !ac.onGround) lf_flareTick(ac);
        if (ac.derotating) {
            const double before = ac.pitch;
            ac.pitch += ac.pitchStep;
            const bool passed = (before - ac.groundPitch) * (ac.pitch - ac.groundPitch) <= 0;
            if (passed) {
                ac.pitch = ac.groundPitch;
                ac.pitchStep = ac.bank = ac.bankStep = 0;
                ac.derotating = false;
                ac.flareStage = 0;
            }
            ac.bank += ac.bankStep;
        } else if (ac.flareStage != 0 && !ac.onGround) {
            ac.bank = std::clamp(ac.bank + ac.bankStep, -kPi, kPi);
            ac.pitch = std::max(ac.pitch + ac.pitchStep, kFlareMostNoseUpRad);
            ac.altitude += ac.altitudeStep;
        } else if (ac.onGround) {
            ac.pitch = ac.groundPitch;
            ac.bank = 0;
        } else {
            ac.bank += ac.bankStep;
            ac.pitch += ac.pitchStep;
            ac.altitude += ac.altitudeStep;
        }
    }
    lf_wrapPosition(ac);
}

bool updateLiveAc(LiveAc& ac) {
    try {
        switch (ac.status) {
            case LiveAcStatus::buffer: lf_trySpawn(ac); break;
            case LiveAcStatus::active: {
                if (ac.path.empty()) {
                    gf_logLine(fmt::format("{} stream empty ? {}, hexid:{}, objectid:{}, alt:{:.0f} ft, lalo:{}, TAS:{:.0f}",
                                           "updateLiveAc", gf_liveAcText(ac), ac.id, ac.objectId, ac.altitude,
                                           fmt::format("{:.6f},{:.6f}", ac.lat, ac.lon), ac.trueAirspeed));
                    removeAircraftFromSim(ac);
                    break;
                }
                if (gf_ticksSince(gf_tickNow(), ac.path.front().dueTick) >= 0) lf_nextPathPoint(ac);
                const PathPoint& front = ac.path.front();
                ac.verticalSpeed = ac.reportedVerticalSpeed / kSecondsPerMinute;
                ac.trueAirspeed = front.standing ? 0 : ac.reportedTrueAirspeed;
                if (ac.status == LiveAcStatus::active && !front.standing) {
                    lf_moveOneTick(ac);
                } else if (ac.onGround && !ac.derotating && ac.flareStage == 0 && ac.phase != LiveAcPhase::take_off) {
                    // Standing on the ground: the model's own pitch, wings level.
                    ac.pitch = ac.groundPitch;
                    ac.bank = 0;
                }
                if (ac.objectId == 0) {
                    gf_logLine(fmt::format("{} objectid=0? hexid: {},cs:{}, reg:{}, aimo:{} sz:{}", "updateLiveAc", ac.id,
                                           ac.callsign, ac.registration, gf_airlineTypeText(ac), ac.path.size()));
                    removeAircraftFromSim(ac);
                    break;
                }
                gf_checkPosition(ac);
                positionFillBuffer->push_back({ac.lat, ac.lon, ac.pitch, ac.bank, ac.heading, ac.altitude,
                                               ac.verticalSpeed, ac.trueAirspeed, ac.objectId});
                break;
            }
            default: break;
        }
    } catch (const std::exception& e) {
        lf_removeAfterException(ac, e);
    }
    return ac.eraseNow || ac.eraseWithdrawn;
}

}  // namespace vorn
