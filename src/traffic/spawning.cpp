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
#include "core/time_text.h"
#include "simlink/sim_state.h"
#include "traffic/conflicts.h"
#include "traffic/incoming_traffic.h"
#include "traffic/live_lookups.h"
#include "traffic/live_traffic.h"
#include "traffic/livery_respawn.h"
#include "traffic/park_airport_state.h"
#include "traffic/stand_bookkeeping.h"
#include "traffic/steady_time.h"

namespace vorn {
namespace {

constexpr double kNewbornStandRadiusNm = 5.0;
constexpr double kNewbornMovingKt = 5.0;
constexpr double kNewbornStillNm = 0.018898488120950324;     // 35 m
constexpr double kNewbornStandSearchNm = 0.029697624190064796;  // 55 m
// Keeping clear of the user aircraft.
constexpr double kUserMovingKt = 8.0;
constexpr double kUserNearNm = 0.2699784017278618;     // 500 m
constexpr double kUserGroundNm = 0.08099352051835854;  // 150 m
constexpr double kUserAirRangeNm = 6.0;
constexpr double kUserAirLayerFt = 3000.0;
constexpr double kUserAirLateralFt = 4000.0;
constexpr double kUserGroundRangeNm = 1.5;
constexpr double kUserLowFt = 1000.0;
constexpr double kUserGroundLateralFt = 500.0;
// Attitude of a newborn.
constexpr double kMaxClimbFpm = 2400.0;
constexpr double kMaxDescentFpm = -3000.0;
constexpr double kDescentShare = 0.5;
constexpr double kBasePitchRad = -0.05235987755982989;  // 3 degrees nose up
constexpr double kPitchPerStepRad = 2.2 * kDegToRad;
constexpr double kFpmPerStep = 600.0;
constexpr double kGroundPitchRad = 0.010471975511965976;  // 0.6 degrees
constexpr const char* kPrivateAirline = "PVT";

uint32_t lf_tick() { return trafficTick.load(std::memory_order_relaxed); }
bool lf_log() { return LOG.value.load(); }
bool lf_endsInUnderscore(const std::string& t) { return !t.empty() && t.back() == '_'; }

LatLon lf_at(const PathPoint& p) { return {p.lat, p.lon}; }
LatLon lf_user() { return {userAircraft.latitude, userAircraft.longitude}; }

void lf_pop(LiveAc& ac) { ac.path.pop_front(); }

// A buffered aircraft that will not be born: erased at the end of the tick.
void lf_drop(LiveAc& ac) {
    gf_releaseStandMark(ac);
    ac.eraseNow = true;
}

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

void lf_placeOnStand(LiveAc& ac, ParkStand& stand) {
    ac.standLat = stand.position.lat;
    ac.standLon = stand.position.lon;
    ac.standHeading = stand.headingRad;
    ac.standId = stand.id;
    ac.standCargo = stand.cargo;
    stand.occupied = true;
    ac.setPhase(LiveAcPhase::parked);
    ac.parkedSince = gf_steadyNow();
    ac.lastStandDistance = 0;
    ac.standSettleCount = 0;
    lf_clearStandCargo(ac);
    ac.path.resize(1);
    PathPoint& p = ac.path.front();
    p.lat = stand.position.lat;
    p.lon = stand.position.lon;
    p.track = stand.headingRad * kRadToDeg;
    const int64_t now = gf_weekdayAndHalfHour();
    if (lt_addStandOption(stand.id, ac, now, false))
        lf_rateLimitById(ac.id, static_cast<uint32_t>(gf_halfHourOf(now)), true);
    gf_enforceMaxPark(1);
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

// The route of a record: a missing origin or destination is filled, a new
// pair replaces the old one. True when the route changed.
bool lf_takeRoute(LiveAc& ac, const TrafficRecord& r) {
    bool filled = false;
    if (!r.origin.empty() && ac.origin.empty()) {
        ac.origin = r.origin;
        filled = true;
    }
    if (!r.destination.empty() && ac.destination.empty()) {
        ac.destination = r.destination;
        filled = true;
    }
    if (filled) return true;
    if (r.origin.empty() || r.destination.empty() || r.origin == ac.origin || r.destination == ac.destination)
        return false;
    // The way back to the park airport is no new route.
    if (lf_isParkAirport(ac.origin) && lf_isParkAirport(r.destination)) return false;
    ac.origin = r.origin;
    ac.destination = r.destination;
    if (ac.onGround && ac.phase != LiveAcPhase::parking && ac.phase != LiveAcPhase::parked) {
        ac.setPhase(LiveAcPhase::taxi);
        ac.bearingToNext = ac.heading;
    }
    return true;
}

// The database rule of a new registration: its entry names another airline
// or type, not the aircraft's own operator, and (when asked) the callsign's
// airline is the entry's.
bool lf_takeDatabaseEntry(LiveAc& ac, const std::string& registration, const std::string& callsign,
                          bool callsignTest) {
    const auto entry = gf_findDbaseRegcode(registration);
    if (!entry || (entry->airl == ac.airline && entry->type == ac.type)) return false;
    if (!entry->opr.empty() && entry->opr == ac.airline) return false;
    if (callsignTest) {
        const auto airline = gf_icaoAirlineFromCallsign(callsign);
        if (!airline || (*airline != entry->airl && *airline != entry->opr)) return false;
    }
    ac.airline = entry->opr.empty() ? entry->airl : entry->opr;
    if (!entry->type.empty()) ac.type = entry->type;
    return true;
}

// A new registration: true when the aircraft is another one now.
bool lf_takeRegistration(LiveAc& ac, const TrafficRecord& r) {
    if (r.registration.empty()) return false;
    const std::string& reg = ac.registration;
    const std::string& next = r.registration;
    bool changed = false;
    if (reg.empty() || (reg == ac.callsign && reg != next)) {
        const auto livery = regcodeTitles.find(next);
        if (livery != regcodeTitles.end()) {
            changed = livery->second != ac.liveryTitle;
            if (changed) {
                if (const auto entry = gf_findDbaseRegcode(next)) {
                    if (!entry->airl.empty()) ac.airline = entry->airl;
                    if (!entry->type.empty()) ac.type = entry->type;
                }
            }
        } else if (next != reg) {
            changed = lf_takeDatabaseEntry(ac, next, r.callsign, false);
        }
    } else if (reg != next) {
        changed = lf_takeDatabaseEntry(ac, next, r.callsign, true);
    }
    ac.registration = next;
    return changed;
}

}  // namespace

bool lf_isParkAirport(const std::string& code) {
    if (code.empty()) return false;
    const auto park = gf_trafficParkAirport();
    return park && (code == park->code || (!park->iata.empty() && code == park->iata));
}

void lf_takeType(LiveAc& ac, const std::string& type) {
    ac.type = type;
    ac.setTypeValues();
    ac.turnRate = ac.baseTurnRate;
    ac.maxClimbStep = gf_maxClimbStepOf(ac.sizeCategory);
    ac.pushSpeed = gf_pushSpeedOf(ac.sizeCategory);
}

bool lf_avoidUserAircraft(LiveAc& ac) {
    const PathPoint& p = ac.path.front();
    const UserAircraftData& u = userAircraft;
    const LatLon user = lf_user();
    if (userOnGround.load()) {
        if (ac.avoidingUser &&
            (u.groundSpeed > kUserMovingKt ||
             (!p.airborne && (p.groundSpeed > kUserMovingKt || gf_distanceNm(lf_at(p), user) < kUserNearNm)))) {
            lf_pop(ac);
            return true;
        }
        if (p.airborne || !COLLISION_USER_GND.value.load()) return false;
        if (gf_distanceNm(lf_at(p), user) < kUserGroundNm) {
            lf_pop(ac);
            return true;
        }
        return false;
    }
    if (COLLISION_USER_AIR.value.load()) {
        double lateral = 0.0, limit = -1.0;
        if (p.airborne) {
            const double d = gf_distanceNm(user, lf_at(p));
            if (d <= kUserAirRangeNm && std::fabs(p.altitude - u.altitude) < kUserAirLayerFt) {
                const double bearing = gf_initialBearing(user, lf_at(p)) * kRadToDeg;
                double diff = std::fmod(ac.bearingToNext * kRadToDeg - bearing, 360.0);
                if (diff > 180.0) diff -= 360.0;
                if (diff < -180.0) diff += 360.0;
                double x = 0.0;
                if (diff >= -90.0 && diff < 0.0)
                    x = diff + 90.0;
                else if (diff < -90.0)
                    x = -(diff + 90.0);
                else if (diff > 90.0)
                    x = diff - 90.0;
                else
                    x = 90.0 - diff;
                lateral = std::cos(x * kDegToRad) * d * kFeetPerNauticalMile;
                limit = kUserAirLateralFt;
            }
        } else {
            // A newborn has no position of its own yet: its front point stands for it.
            const LatLon here = (ac.lat != 0.0 || ac.lon != 0.0) ? LatLon{ac.lat, ac.lon} : lf_at(p);
            const double d = gf_distanceNm(user, here);
            if (d <= kUserGroundRangeNm && u.altAboveGround < kUserLowFt) {
                // The smaller angle between the bearing and the heading (0..pi):
                // its sine is the lateral share on either side of the heading line.
                const double angle = std::fabs(std::remainder(gf_initialBearing(user, here) - u.heading, kTwoPi));
                lateral = std::sin(angle) * d * kFeetPerNauticalMile;
                limit = kUserGroundLateralFt;
            }
        }
        if (limit >= 0.0 && lateral <= limit) {
            ac.avoidingUser = true;
            lf_pop(ac);
            return true;
        }
    }
    if (ac.avoidingUser) {
        lf_pop(ac);
        return true;
    }
    return false;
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

ParkStand* lf_standForNewborn(LiveAc& ac) {
    auto* stands = gf_parkStands();
    const auto park = gf_trafficParkAirport();
    if (!stands || stands->empty() || !park || ac.path.empty()) return nullptr;
    const PathPoint& front = ac.path.front();
    if (gf_distanceNm(lf_at(front), park->position) > kNewbornStandRadiusNm) return nullptr;
    LatLon position = lf_at(front);
    if (!front.standing) {
        if (ac.path.size() >= 2 && ac.path[1].groundSpeed > kNewbornMovingKt) return nullptr;
        position = lf_at(ac.path.back());
        if (gf_distanceNm(position, lf_at(front)) > kNewbornStillNm) return nullptr;
    }
    ParkStand* stand = gf_findStandNear(position, ac, kNewbornStandSearchNm, true);
    if (!stand) return nullptr;
    const std::string reserved = gf_standService().reservedStand();
    if ((!reserved.empty() && stand->name == reserved) || stand->name == gf_nearestStandName(lf_user()))
        return nullptr;
    // The conflict test measures from the stand the newcomer would take.
    ac.standLat = stand->position.lat;
    ac.standLon = stand->position.lon;
    if (!gf_yieldStand(stand->id, ac.callsign) ||
        lf_findConflictingStand(stand->adjacent, ac) != stand->adjacent.end()) {
        ac.standLat = ac.standLon = 0.0;
        lf_drop(ac);
        return nullptr;
    }
    lf_makeWayAtStand(ac, *stand);
    PathPoint& first = ac.path.front();
    first.standing = true;
    first.groundSpeed = 0;
    return stand;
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

bool lf_checkRespawn(LiveAc& ac, const TrafficRecord& r) {
    if (ac.landing || ac.takeOffRoll) return true;
    if (ac.status == LiveAcStatus::buffer) {
        for (auto [mine, theirs] : {std::pair{&ac.origin, &r.origin}, std::pair{&ac.destination, &r.destination},
                                    std::pair{&ac.callsign, &r.callsign},
                                    std::pair{&ac.registration, &r.registration}})
            if (!theirs->empty() && *theirs != *mine) *mine = *theirs;
        return true;
    }
    if (ac.status != LiveAcStatus::active || ac.phase == LiveAcPhase::pushing_back || ac.extendCount >= 1)
        return true;
    const std::string typeBefore = ac.type;
    bool changed = lf_takeRoute(ac, r);
    bool otherAircraft = false;
    if (!changed) otherAircraft = changed = lf_takeRegistration(ac, r);
    if (!r.callsign.empty() && r.callsign != ac.callsign && r.callsign != ac.registration) {
        if (lf_endsInUnderscore(r.callsign)) {
            if (lf_baseCallsignExists(r.callsign)) return false;
        } else {
            gf_removeGhost(r.callsign);
        }
        ac.callsign = r.callsign;
        ac.workCallsign = r.callsign;
        ac.workCallsign2.clear();
        changed = true;
    }
    if (!changed) return true;
    if (!GUID_CHANGES.value.load()) return true;
    if (otherAircraft) {
        // Created anew as the other aircraft: a fresh livery and birth.
        requestedTitles.erase(static_cast<int32_t>(ac.id));
        ac.liveryTitle.clear();
        ac.fsltlLivery = false;
        if (ac.type != typeBefore) lf_takeType(ac, ac.type);
        ac.setPhase(LiveAcPhase::birth);
    }
    if (lf_log()) gf_logLine(fmt::format("          {} respawns", gf_callsignRegRouteText(ac)));
    liveryRespawn(ac);
    return false;
}

}  // namespace vorn
