#include "traffic/stand_bookkeeping.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "airports/stand_options.h"
#include "core/half_hour_set.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/time_text.h"
#include "traffic/live_lookups.h"
#include "traffic/park_airport_state.h"

namespace vorn {
namespace {

constexpr double kSpanMargin = 1.1;

bool lf_log() { return LOG.value.load(); }

// A queued aircraft is withdrawn (or removed right after it appears); an
// active one is removed. True when it was queued.
bool lf_makeWay(SimAircraft& ac) {
    const bool queued = ac.status == LiveAcStatus::adding2sim;
    removeAircraftFromSim(ac);
    return queued;
}

}  // namespace

std::string lf_makeWayText(const std::string& standName, const std::string& callsign, const std::string& kind,
                           bool sameLiveVersion, const std::string& newcomer, const std::string& registration) {
    return fmt::format("{:8}: {:8} {} makes way for{} {} {}", standName, callsign, kind,
                       sameLiveVersion ? " the same live version" : "", newcomer, registration);
}

void lf_makeWayAtStand(const LiveAc& newcomer, const ParkStand& stand) {
    for (LiveAc& ac : liveTraffic.liveAircraft) {
        if (&ac == &newcomer || ac.standId != stand.id) continue;
        if (ac.status != LiveAcStatus::adding2sim && ac.status != LiveAcStatus::active) continue;
        const bool same = ac.callsign == newcomer.callsign && ac.registration == newcomer.registration;
        const std::string text =
            lf_makeWayText(stand.name, ac.callsign, "live", same, newcomer.callsign, newcomer.registration);
        const bool queued = lf_makeWay(ac);
        if (lf_log()) gf_logLine(queued ? "queued " + text : text);
    }
    for (StaticAc& ac : liveTraffic.staticAircraft) {
        if (ac.standId != stand.id) continue;
        if (ac.status != LiveAcStatus::adding2sim && ac.status != LiveAcStatus::active) continue;
        const bool same = ac.registration == newcomer.registration && !ac.registration.empty();
        const std::string text =
            lf_makeWayText(stand.name, ac.callsign, "static", same, newcomer.callsign, newcomer.registration);
        const bool queued = lf_makeWay(ac);
        if (lf_log()) gf_logLine(queued ? "queued " + text : text);
    }
    std::erase_if(liveTraffic.staticAircraft, [](const StaticAc& ac) { return ac.eraseWithdrawn; });
    for (const uint32_t excluded : stand.adjacent) lf_makeWayAtExcludedStand(newcomer, excluded, stand);
}

void lf_makeWayAtExcludedStand(const LiveAc& newcomer, uint32_t excludedStandId, const ParkStand& stand) {
    const ParkStand* excluded = gf_standById(excludedStandId);
    if (!excluded) return;
    for (LiveAc& ac : liveTraffic.liveAircraft) {
        if (&ac == &newcomer || ac.standId != excludedStandId || ac.status != LiveAcStatus::active) continue;
        const double limit = kSpanMargin * (ac.halfWingspan + newcomer.halfWingspan);
        if (gf_distanceNm(excluded->position, stand.position) > limit) continue;
        if (lf_log())
            gf_logLine(fmt::format("{:8}: {:8} makes way for {} parking at excluded stand {}",
                                   gf_standNameById(excludedStandId), ac.callsign, newcomer.callsign,
                                   gf_standNameById(stand.id)));
        removeAircraftFromSim(ac);
    }
}

void lf_clearStandCargo(const LiveAc& ac) {
    if (ac.standCargo || !ac.cargo) return;
    ParkStand* stand = gf_standById(ac.standId);
    if (!stand || !stand->cargo) return;
    stand->cargo = false;
    stand->cargoChanged = true;
    ++standLearnedChanges;
    const auto park = gf_trafficParkAirport();
    gf_logLine(fmt::format("{} stand: {}, cargo attribute set to false, {} parked here", park ? park->code : "",
                           stand->name, gf_liveAcText(ac)));
}

bool lt_addStandOption(uint32_t standId, const LiveAc& ac, int64_t weekdayAndHalfHour, bool mapFlag) {
    const std::string& key = gf_standOptionKey(ac);
    if (key.empty()) return false;
    ParkStand* stand = gf_standById(standId);
    if (!stand) return false;
    const int32_t halfHour = gf_halfHourOf(weekdayAndHalfHour);
    try {
        const uint64_t bit = gf_halfHourBit(halfHour);  // throws for a half hour outside the day
        gf_countStandUpdate();
        const auto weekday = static_cast<uint32_t>(gf_weekdayOf(weekdayAndHalfHour));
        StandOption* soft = nullptr;
        for (StandOption& o : stand->options) {
            if (o.optionId == 0 || o.weekday != weekday || o.key != key) continue;
            if (o.kind == kRealOption && !(o.slots & bit)) return false;
            if (o.kind == kSoftOption && !soft) soft = &o;
        }
        StandService& service = gf_standService();
        if (soft) {
            if (soft->slots & bit) return true;
            if (!mapFlag) {
                soft->slots |= bit;
                gf_standOptionsChanged(*stand);
                return true;
            }
            const auto recorded = stand->optionByAircraft.find(ac.id);
            if (recorded == stand->optionByAircraft.end())
                return service.recordStandOption(*stand, ac, key, weekdayAndHalfHour).has_value();
            // The stay's learning step takes the half hours since its stamp;
            // outside its window a fresh option is recorded.
            if (recorded->second.stamp == weekdayAndHalfHour) {
                soft->slots |= bit;
                gf_standOptionsChanged(*stand);
            } else if (!service.learnStandOption(*stand, ac, key, weekdayAndHalfHour, recorded->second))
                service.recordStandOption(*stand, ac, key, weekdayAndHalfHour);
            stand->optionByAircraft.erase(recorded);
            return true;
        }
        const auto id = service.recordStandOption(*stand, ac, key, weekdayAndHalfHour);
        if (!id) return false;
        stand->optionByAircraft[ac.id] = StandStay{weekdayAndHalfHour, *id};
        return true;
    } catch (const std::exception& e) {
        gf_logLine(fmt::format("{}: hh_now: {}, {}", "lt_addStandOption", halfHour, e.what()));
        return false;
    }
}

}  // namespace vorn
