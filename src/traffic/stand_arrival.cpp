#include "traffic/stand_arrival.h"

#include <algorithm>

#include <fmt/format.h>

#include "airports/park_stands.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/time_text.h"
#include "simlink/sim_state.h"
#include "traffic/conflicts.h"
#include "traffic/flight_movement.h"
#include "traffic/ground_movement.h"
#include "traffic/live_lookups.h"
#include "traffic/path_points.h"
#include "traffic/stand_bookkeeping.h"
#include "traffic/steady_time.h"

namespace vorn {
namespace {

// The drive into the stand takes at least one second; the stop follows half a second later.
constexpr int32_t kMinDriveTicks = 100;
constexpr uint32_t kStopAfterTicks = 50;
constexpr int32_t kHalfHours = 48;

bool lf_logOn() { return LOG.value.load(); }

// The user's reserved stand and the stand the user aircraft stands on are never taken.
bool lf_userStand(StandService& service, const ParkStand& stand) {
    const std::string reserved = service.reservedStand();
    if (!reserved.empty() && reserved == stand.name) return true;
    if (!gf_positionKnown(userAircraft.latitude, userAircraft.longitude)) return false;
    const std::string nearest = service.nearestStand({userAircraft.latitude, userAircraft.longitude});
    return !nearest.empty() && nearest == stand.name;
}

}  // namespace

void try2Park(LiveAc& ac, bool wide) {
    if (ac.path.empty()) {
        gf_logLine(fmt::format("{} empty sz?", "try2Park"));
        return;
    }
    const PathPoint& last = ac.path.back();
    if (gf_liesOn(last, ac.lastParkTryLat, ac.lastParkTryLon)) return;
    ac.lastParkTryLat = last.lat;
    ac.lastParkTryLon = last.lon;

    StandService& service = gf_standService();
    ParkStand* stand = service.findStandNear({last.lat, last.lon}, ac, wide ? kWideStandSearchNm : kNarrowStandSearchNm,
                                             wide);
    if (!stand || lf_userStand(service, *stand)) return;

    for (LiveAc& other : liveTraffic.liveAircraft) {
        if (&other == &ac || other.standId != stand->id || other.status != LiveAcStatus::active ||
            other.phase != LiveAcPhase::parked)
            continue;
        if (lf_logOn())
            gf_logLine(fmt::format("{:8}: {:8} removed, {} wants to park there", stand->name, other.callsign,
                                   ac.callsign));
        removeAircraftFromSim(other);
    }
    const std::vector<uint32_t> adjacent = stand->adjacent;
    for (const uint32_t id : adjacent) lf_removeAdjacentCollider(id, ac, *stand);
    lf_makeWayAtStand(ac, *stand);

    ac.standLat = stand->position.lat;
    ac.standLon = stand->position.lon;
    ac.standHeading = stand->headingRad;
    ac.standId = stand->id;
    ac.standCargo = stand->cargo;
    ac.path.resize(1);
    ac.setPhase(LiveAcPhase::parking);
    drive2Stand(ac, stand->position);
}

void drive2Stand(LiveAc& ac, const LatLon& standPoint) {
    if (ac.path.empty()) {
        gf_logLine(fmt::format("{} empty sz?", "drive2Stand"));
        return;
    }
    PathPoint& last = ac.path.back();
    const int32_t ticks =
        std::max(gf_ticksFor(gf_distanceNm(last.lat, last.lon, standPoint.lat, standPoint.lon), ac.pushSpeed),
                 kMinDriveTicks);
    PathPoint drive = last;
    drive.lat = standPoint.lat;
    drive.lon = standPoint.lon;
    drive.altitude = ac.altitude;
    drive.groundSpeed = ac.pushSpeed;
    drive.trueAirspeed = ac.pushSpeed;
    drive.verticalSpeed = 0;
    drive.track = ac.standHeading * kRadToDeg;
    drive.dueTick = ac.path.front().dueTick + static_cast<uint32_t>(ticks);
    drive.standing = gf_liesOn(last, standPoint.lat, standPoint.lon);
    drive.hasTrueHeading = ac.path.front().hasTrueHeading;
    drive.roll = ac.bank;
    PathPoint stop = drive;
    stop.groundSpeed = 0;
    stop.trueAirspeed = 0;
    stop.standing = true;
    stop.dueTick = drive.dueTick + kStopAfterTicks;
    last.groundSpeed = ac.pushSpeed;
    ac.path.push_back(drive);
    ac.path.push_back(stop);
    ac.bearingToNext = ac.standHeading;
    if (ac.extendCount > 0) {
        ac.extendCount = 0;
        gf_resetRetimeBounds(ac);
    }
}

void lf_arriveAtStand(LiveAc& ac) {
    ParkStand* stand = gf_standById(ac.standId);
    if (stand && stand->occupied) {
        // Another aircraft arrived first. The removal clears the mark, which
        // is the other aircraft's: it is set again.
        ac.extendCount = 1;
        removeAircraftFromSim(ac);
        stand->occupied = true;
        return;
    }
    if (gf_distanceNm(ac.lat, ac.lon, ac.standLat, ac.standLon) > kStandReachedNm) {
        ac.setPhase(LiveAcPhase::taxi);
        return;
    }
    ac.setPhase(LiveAcPhase::parked);
    const int64_t slot = gf_weekdayAndHalfHour();
    ac.parkedSlot = static_cast<uint64_t>(slot);
    if (ac.towed && lf_logOn()) gf_logLine(fmt::format("          towed aircraft {} parks", gf_liveAcText(ac)));
    if (!ac.path.empty()) ac.path.front().standing = true;
    ac.parkedSince = gf_steadyNow();
    ac.firstStandDistance = 0;
    ac.lastStandDistance = 0;
    ac.standSettleCount = 0;
    if (stand) stand->occupied = true;
    lf_clearStandCargo(ac);
    setParkedConfiguration(ac);
    if (lf_logOn()) gf_logLine(fmt::format("{:8}: {:8} arrived at stand", gf_standNameById(ac.standId), ac.callsign));
    liveTraffic.duplicateCheckIds.push_back(ac.id);
    // Seen parked on the stand: a real option.
    if (!ac.airline.empty() && ac.standCargo == ac.cargo &&
        lt_addStandOption(ac.standId, ac, slot, false, kRealOption)) {
        const int32_t halfHour = gf_halfHourOf(slot);
        if (halfHour >= 0 && halfHour < kHalfHours) lf_rateLimitById(ac.id, static_cast<uint32_t>(halfHour), true);
    }
}

}  // namespace vorn
