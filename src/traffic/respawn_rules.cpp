// A new report of a live aircraft that changes its route, registration or
// callsign: which changes it takes, and when it is created again.
#include "traffic/spawning.h"

#include <fmt/format.h>

#include "aircraft/dbase_regcodes.h"
#include "aircraft/livery_tables.h"
#include "aircraft/matching_bookkeeping.h"
#include "core/log.h"
#include "core/settings.h"
#include "traffic/conflicts.h"
#include "traffic/live_traffic.h"
#include "traffic/livery_respawn.h"
#include "traffic/park_airport_state.h"

namespace vorn {
namespace {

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
    if (LOG.value.load()) gf_logLine(fmt::format("          {} respawns", gf_callsignRegRouteText(ac)));
    liveryRespawn(ac);
    return false;
}

}  // namespace vorn
