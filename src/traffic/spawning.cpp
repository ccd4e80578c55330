#include "traffic/spawning.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "aircraft/dbase_regcodes.h"
#include "aircraft/livery_matching.h"
#include "aircraft/livery_tables.h"
#include "aircraft/matching_bookkeeping.h"
#include "core/geometry.h"
#include "core/log.h"
#include "core/settings.h"
#include "simlink/sim_state.h"
#include "traffic/conflicts.h"
#include "traffic/incoming_traffic.h"
#include "traffic/live_lookups.h"
#include "traffic/live_traffic.h"

namespace vorn {
namespace {

// Attitude of a newborn.
constexpr double kMaxClimbFpm = 2400.0;
constexpr double kMaxDescentFpm = -3000.0;
constexpr double kDescentShare = 0.5;
constexpr double kBasePitchRad = -0.05235987755982989;  // 3 degrees nose up
constexpr double kPitchPerStepRad = 2.2 * kDegToRad;
constexpr double kFpmPerStep = 600.0;
constexpr double kGroundPitchRad = 0.010471975511965976;  // 0.6 degrees

uint32_t lf_tick() { return trafficTick.load(std::memory_order_relaxed); }

bool lf_mixedPath(const LiveAc& ac) {
    bool air = false, ground = false;
    for (const PathPoint& p : ac.path) (p.airborne ? air : ground) = true;
    return air && ground;
}

// An aircraft is not born beyond the injection radius. The radius can shrink
// while reports wait in the buffer (the automatic range when the user
// aircraft comes to the ground), and the simulator's in-range replies would
// never show an object created out there: it could be neither matched nor
// removed, and would be left behind in the simulator.
bool lf_beyondRange(const LiveAc& ac) {
    return gf_distanceNm(trafficReferencePosition.load(), lf_at(ac.path.front())) > rangeNm.load();
}

// The livery of an aircraft about to be created: the title an earlier
// creation request under its id asked for, else the matching's choice. No
// livery: the aircraft is listed as unmatched (with a registration) and
// erased; false then. The title is recorded under the id, which is also the
// creation request's key.
bool lf_spawnLivery(LiveAc& ac) {
    if (!ac.liveryTitle.empty()) return true;
    const TitleView requested = gf_getRequestedLiveryTitle(static_cast<int32_t>(ac.id));
    if (!requested.empty()) {
        ac.liveryTitle = std::string(requested);
        ac.fsltlLivery = requested.find(kFsltlMark) != std::string_view::npos;
        return true;
    }
    gf_matchLiveryLiveAc(ac);
    if (ac.liveryTitle.empty()) {
        if (!ac.registration.empty()) gf_addUnmatchedAircraft(gf_airlineTypeText(ac) + " " + ac.registration);
        lf_drop(ac);
        return false;
    }
    gf_recordRequestedLiveryTitle(static_cast<int32_t>(ac.id), lf_findTitleView(ac.liveryTitle));
    return true;
}

// The registration database names the aircraft's airline, type and cargo.
void lf_takeRegistrationEntry(LiveAc& ac) {
    if (ac.registration.empty()) return;
    const auto entry = gf_findDbaseRegcode(ac.registration);
    if (!entry) return;
    const std::string& airline = entry->opr.empty() ? entry->airl : entry->opr;
    if (!airline.empty()) ac.airline = airline;
    if (!entry->type.empty() && entry->type != ac.type) lf_takeType(ac, entry->type);
    ac.cargo = entry->cargo;
    if (!gf_hasValidCallsign(ac)) ac.callsign = ac.registration;
}

double lf_newbornPitch(const PathPoint& p) {
    if (!p.airborne) return kGroundPitchRad;
    const double vs = p.verticalSpeed;
    const double v = vs > 0 ? std::min(vs, kMaxClimbFpm) : std::max(vs, kMaxDescentFpm) * kDescentShare;
    return kBasePitchRad - v / kFpmPerStep * kPitchPerStepRad;
}

double lf_newbornHeading(const LiveAc& ac) {
    double heading = 0.0;
    if (ac.respawnHeading) {
        heading = *ac.respawnHeading;
    } else if (ac.phase == LiveAcPhase::parked) {
        heading = ac.standHeading;
    } else if (ac.path.size() >= 2 && ac.path[1].standing) {
        heading = ac.path.front().track * kDegToRad;
    } else if (ac.path.size() >= 2) {
        heading = gf_initialBearing(lf_at(ac.path[0]), lf_at(ac.path[1]));
    }
    heading = std::fmod(heading, kTwoPi);
    return heading < 0 ? heading + kTwoPi : heading;
}

}  // namespace

LatLon lf_at(const PathPoint& p) { return {p.lat, p.lon}; }
LatLon lf_user() { return {userAircraft.latitude, userAircraft.longitude}; }

void lf_pop(LiveAc& ac) { ac.path.pop_front(); }

// A buffered aircraft that will not be born: erased at the end of the tick.
void lf_drop(LiveAc& ac) {
    gf_releaseStandMark(ac);
    ac.eraseNow = true;
}

void lf_takeType(LiveAc& ac, const std::string& type) {
    ac.type = type;
    ac.setTypeValues();
    ac.turnRate = ac.baseTurnRate;
    ac.maxClimbStep = gf_maxClimbStepOf(ac.sizeCategory);
    ac.pushSpeed = gf_pushSpeedOf(ac.sizeCategory);
}

void lf_trySpawn(LiveAc& ac) {
    if (ac.path.empty()) {
        lf_drop(ac);
        return;
    }
    const PathPoint& front = ac.path.front();
    const int32_t lead = (!front.airborne && front.groundSpeed != 0) ? kGroundMovingLeadTicks : kLeadTicks;
    if (gf_ticksSince(lf_tick(), front.dueTick) < -lead) return;
    if (ac.path.size() == 1) return lf_drop(ac);
    if (lf_endsInUnderscore(ac.callsign) &&
        std::find(liveTraffic.ghostCallsigns.begin(), liveTraffic.ghostCallsigns.end(), ac.callsign) !=
            liveTraffic.ghostCallsigns.end())
        return lf_drop(ac);
    if (lf_mixedPath(ac) || lf_beyondRange(ac)) return lf_pop(ac);
    if (lf_avoidUserAircraft(ac)) return;
    if (liveTraffic.pendingLiveCreations.size() >= kMaxPendingLiveCreations && ac.phase == LiveAcPhase::birth)
        return lf_pop(ac);
    const int32_t most = MAX_LIVE_SEL.value.load();
    if (most != MAX_LIVE_SEL.choices.back()) {
        const auto active = std::count_if(liveTraffic.liveAircraft.begin(), liveTraffic.liveAircraft.end(),
                                          [](const LiveAc& a) { return a.status == LiveAcStatus::active; });
        const auto count = static_cast<size_t>(active) + liveTraffic.spawnedIds.size() +
                           liveTraffic.pendingLiveCreations.size();
        if (count >= static_cast<size_t>(most) &&
            lf_removeFarthestLive(gf_distanceNm(trafficReferencePosition.load(), lf_at(ac.path.front()))))
            return lf_drop(ac);
    }
    const std::string blocked = BLOCK_CALLSIGN.value();
    if (!blocked.empty() && ac.callsign == blocked) return lf_drop(ac);
    lf_takeRegistrationEntry(ac);
    if (!gf_categoryEnabled(static_cast<SizeCategory>(ac.sizeCategory))) return lf_drop(ac);
    if (ac.airline.empty() && !gf_airlineFromCallsign(ac)) ac.airline = kPrivateAirline;
    if (!gf_hasValidCallsign(ac)) return lf_drop(ac);
    if (unmatchedAircraft.count(gf_airlineTypeText(ac) + " " + ac.registration)) return lf_drop(ac);
    if (lf_endsInUnderscore(ac.callsign) && lf_baseCallsignExists(ac.callsign)) return lf_drop(ac);
    spawnLiveAc(ac);
}

void spawnLiveAc(LiveAc& ac) {
    if (ac.path.size() < 2) {
        gf_logMarked(fmt::format("{} sz:{}", "spawnLiveAc", ac.path.size()));
        return;
    }
    if (ac.path[1].standing) {
        ac.path[0].standing = true;
        ac.path[0].groundSpeed = 0;
        ac.path[1].groundSpeed = 0;
        if (ac.path.size() > 2 && ac.path[2].standing) ac.path[2].groundSpeed = 0;
    } else {
        ac.path[0].standing = false;
    }
    if (ac.phase == LiveAcPhase::birth) {
        if (!lf_spawnLivery(ac)) return;
        if (ac.standId != 0) {
            // Born again (a respawn as another aircraft): the old stand is given up.
            gf_releaseStandMark(ac);
            ac.standId = 0;
        }
        if (ac.path.front().airborne) {
            ac.setPhase(LiveAcPhase::flying);
        } else if (ParkStand* stand = lf_standForNewborn(ac)) {
            lf_placeOnStand(ac, *stand);
        } else if (!ac.eraseNow) {
            ac.setPhase(LiveAcPhase::taxi);
        }
    }
    if (ac.eraseNow) return;
    liveTraffic.duplicateCheckIds.push_back(ac.id);
    const PathPoint& p = ac.path.front();
    ac.lat = p.lat;
    ac.lon = p.lon;
    ac.altitude = p.altitude;
    ac.trueAirspeed = p.trueAirspeed;
    ac.bank = p.roll.value_or(0.0);
    ac.pitch = lf_newbornPitch(p);
    ac.heading = lf_newbornHeading(ac);
    ac.headingStep = p.airborne ? 0.0 : ac.heading;
    ac.avoidingUser = false;
    ac.status = LiveAcStatus::adding2sim;
    liveTraffic.spawnedIds.push_back(ac.id);
    if (!lf_endsInUnderscore(ac.callsign)) gf_removeGhost(ac.callsign);
}

}  // namespace vorn
