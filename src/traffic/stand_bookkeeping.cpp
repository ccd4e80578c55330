/*
 * Keeps a stand's bookkeeping as a live aircraft takes it. lf_makeWayAtStand removes every other
 * live or static aircraft that is queued for or active on the stand, drops static entries flagged
 * eraseWithdrawn, then calls lf_makeWayAtExcludedStand for each adjacent stand; that call removes
 * active live aircraft whose wings could reach the newcomer's stand. lf_clearStandCargo unsets a
 * stand's cargo attribute and counts the change. lt_addStandOption adds the current half hour to a
 * matching stand option, or asks the stand service to record or learn one, and tracks pending
 * stays per aircraft in realStays or optionByAircraft.
 */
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

// The setting is read on every call, so a change to logging applies to the next log line.
bool lf_log() { return LOG.value.load(); }

// A queued aircraft is withdrawn (or removed right after it appears); an
// active one is removed. True when it was queued.
bool lf_makeWay(SimAircraft& ac) {
    // Read before removeAircraftFromSim, so the result reports the status the aircraft had when it
    // was asked to make way.
    const bool queued = ac.status == LiveAcStatus::adding2sim;
    removeAircraftFromSim(ac);
    return queued;
}

}  // namespace

std::string lf_makeWayText(const std::string& standName, const std::string& callsign, const std::string& kind,
                           bool sameLiveVersion, const std::string& newcomer, const std::string& registration) {
    // Stand name and callsign are padded to eight columns. The "the same live version" phrase
    // appears only when sameLiveVersion is set.
    return fmt::format("{:8}: {:8} {} makes way for{} {} {}", standName, callsign, kind,
                       sameLiveVersion ? " the same live version" : "", newcomer, registration);
}

void lf_makeWayAtStand(const LiveAc& newcomer, const ParkStand& stand) {
    for (LiveAc& ac : liveTraffic.liveAircraft) {
        // The newcomer is skipped by address, because it may already be in liveAircraft with this
        // stand id.
        if (&ac == &newcomer || ac.standId != stand.id) continue;
        // Only aircraft that are queued for the sim or active in it hold the stand; aircraft in
        // any other status are left alone.
        if (ac.status != LiveAcStatus::adding2sim && ac.status != LiveAcStatus::active) continue;
        // A matching callsign and registration only changes the log text; the aircraft makes way
        // either way.
        const bool same = ac.callsign == newcomer.callsign && ac.registration == newcomer.registration;
        const std::string text =
            lf_makeWayText(stand.name, ac.callsign, "live", same, newcomer.callsign, newcomer.registration);
        const bool queued = lf_makeWay(ac);
        if (lf_log()) gf_logLine(queued ? "queued " + text : text);
    }
    for (StaticAc& ac : liveTraffic.staticAircraft) {
        if (ac.standId != stand.id) continue;
        if (ac.status != LiveAcStatus::adding2sim && ac.status != LiveAcStatus::active) continue;
        // Static aircraft match by registration only, and an empty registration never counts as
        // the same.
        const bool same = ac.registration == newcomer.registration && !ac.registration.empty();
        const std::string text =
            lf_makeWayText(stand.name, ac.callsign, "static", same, newcomer.callsign, newcomer.registration);
        const bool queued = lf_makeWay(ac);
        if (lf_log()) gf_logLine(queued ? "queued " + text : text);
    }
    // Static entries flagged eraseWithdrawn are erased only after the loop, so the vector never
    // shrinks while it is being iterated.
    std::erase_if(liveTraffic.staticAircraft, [](const StaticAc& ac) { return ac.eraseWithdrawn; });
    // Each adjacent stand is checked against the newcomer's own stand position, not its own.
    for (const uint32_t excluded : stand.adjacent) lf_makeWayAtExcludedStand(newcomer, excluded, stand);
}

void lf_makeWayAtExcludedStand(const LiveAc& newcomer, uint32_t excludedStandId, const ParkStand& stand) {
    const ParkStand* excluded = gf_standById(excludedStandId);
    // An unknown adjacent stand id is ignored.
    if (!excluded) return;
    for (LiveAc& ac : liveTraffic.liveAircraft) {
        // Only active aircraft are checked here; an aircraft still queued on an adjacent stand
        // stays.
        if (&ac == &newcomer || ac.standId != excludedStandId || ac.status != LiveAcStatus::active) continue;
        const double limit = kSpanMargin * (ac.halfWingspan + newcomer.halfWingspan);
        // Stands farther apart than the limit keep their aircraft; at or within it, the aircraft
        // is removed.
        if (gf_distanceNm(excluded->position, stand.position) > limit) continue;
        if (lf_log())
            gf_logLine(fmt::format("{:8}: {:8} makes way for {} parking at excluded stand {}",
                                   gf_standNameById(excludedStandId), ac.callsign, newcomer.callsign,
                                   gf_standNameById(stand.id)));
        removeAircraftFromSim(ac);
    }
}

void lf_clearStandCargo(const LiveAc& ac) {
    // Nothing happens when the aircraft took the stand as a cargo stand or is not a cargo
    // aircraft.
    if (ac.standCargo || !ac.cargo) return;
    ParkStand* stand = gf_standById(ac.standId);
    // A stand that is already non-cargo is left as it is, so each stand is cleared and counted at
    // most once.
    if (!stand || !stand->cargo) return;
    stand->cargo = false;
    // cargoChanged marks this stand, and standLearnedChanges counts one more learned change across
    // all stands.
    stand->cargoChanged = true;
    ++standLearnedChanges;
    const auto park = gf_trafficParkAirport();
    // Logged whatever the log setting is; the airport code is empty when there is no park airport.
    gf_logLine(fmt::format("{} stand: {}, cargo attribute set to false, {} parked here", park ? park->code : "",
                           stand->name, gf_liveAcText(ac)));
}

// Returns false when there is no key, when the stand is unknown, or when the half hour falls
// outside the day; in that last case the exception is logged.
bool lt_addStandOption(uint32_t standId, const LiveAc& ac, int64_t weekdayAndHalfHour, bool mapFlag,
                       uint32_t kind) {
    const std::string& key = gf_standOptionKey(ac);
    // Without a key, the aircraft cannot be matched to any option.
    if (key.empty()) return false;
    ParkStand* stand = gf_standById(standId);
    if (!stand) return false;
    const int32_t halfHour = gf_halfHourOf(weekdayAndHalfHour);
    try {
        const uint64_t bit = gf_halfHourBit(halfHour);  // throws for a half hour outside the day
        // The update is counted only after the half hour has been accepted.
        gf_countStandUpdate();
        const auto weekday = static_cast<uint32_t>(gf_weekdayOf(weekdayAndHalfHour));
        // The first option of the aircraft's key and of the kind asked learns
        // this half hour. A soft guess never goes against a real option that
        // lacks it. An aircraft seen on the stand never changes a real option
        // the park file marks as scheduled: with the half hour it already has
        // its option there, without it nothing is recorded.
        StandOption* learned = nullptr;
        for (StandOption& o : stand->options) {
            // optionId 0 marks an unused option. Only options with this weekday and key take part.
            if (o.optionId == 0 || o.weekday != weekday || o.key != key) continue;
            const bool holds = (o.slots & bit) != 0;
            if (kind == kSoftOption) {
                // A real option that lacks this half hour vetoes the soft guess outright.
                if (o.kind == kRealOption && !holds) return false;
                if (o.kind == kSoftOption && !learned) learned = &o;
            } else if (o.kind == kRealOption) {
                if (o.scheduled != 0) return holds;
                if (!learned) learned = &o;
            }
        }
        StandService& service = gf_standService();
        // Pending stays are kept apart by kind: real ones in realStays, soft ones in
        // optionByAircraft, both keyed by aircraft id.
        auto& stays = kind == kRealOption ? stand->realStays : stand->optionByAircraft;
        if (learned) {
            // The option already holds the half hour, so the result is true and nothing changes.
            if (learned->slots & bit) return true;
            // Without mapFlag, the bit is set directly and no stay is read or consumed.
            if (!mapFlag) {
                learned->slots |= bit;
                gf_standOptionsChanged(*stand);
                return true;
            }
            const auto recorded = stays.find(ac.id);
            if (recorded == stays.end())
                return service.recordStandOption(*stand, ac, key, weekdayAndHalfHour, kind).has_value();
            // The stay's learning step takes the half hours since its stamp;
            // outside its window a fresh option is recorded.
            if (recorded->second.stamp == weekdayAndHalfHour) {
                // The same half hour as the stay's stamp, so only the bit is added.
                learned->slots |= bit;
                gf_standOptionsChanged(*stand);
            } else if (!service.learnStandOption(*stand, ac, key, weekdayAndHalfHour, recorded->second, kind))
                service.recordStandOption(*stand, ac, key, weekdayAndHalfHour, kind);
            // The stay is consumed whichever way it went, so the aircraft's next report starts a
            // new one.
            stays.erase(recorded);
            return true;
        }
        // With no matching option, a new one is recorded.
        const auto id = service.recordStandOption(*stand, ac, key, weekdayAndHalfHour, kind);
        if (!id) return false;
        // The stay is stored whether or not mapFlag is set. A later mapFlag call that finds an
        // option picks it up by aircraft id.
        stays[ac.id] = StandStay{weekdayAndHalfHour, *id};
        return true;
    } catch (const std::exception& e) {
        // Only the half hour and the exception text are logged.
        gf_logLine(fmt::format("{}: hh_now: {}, {}", "lt_addStandOption", halfHour, e.what()));
        return false;
    }
}

}  // namespace vorn
