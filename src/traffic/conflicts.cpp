/*
 * Applies the rules that remove one aircraft because of another, over the live and static lists in
 * liveTraffic, and hands each loser to removeAircraftFromSim. A ghost is a callsign ending in "_",
 * and gf_removeGhost, gf_yieldStand and gf_removeSameRegOrCallsign pair a callsign with its form
 * less the last character. Wingtip checks compare the summed half-wingspans times kSpanMargin with
 * the distance between positions. Parked time is measured in steady-time units from parkedSince;
 * gf_removeLongParkedLive rebuilds parkedLiveList, gf_countParkedLive can refresh
 * parkedLiveAverageHours, and gf_enforceMaxPark holds live plus static parked aircraft to the
 * stand service's maximum.
 */
#include "traffic/conflicts.h"

#include <algorithm>

#include <fmt/format.h>

#include "airports/park_stands.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/time_text.h"
#include "traffic/live_lookups.h"
#include "traffic/live_traffic.h"
#include "traffic/steady_time.h"

namespace vorn {
namespace {

// Adds 10% to the summed half-wingspans: half-spans of 0.010 and 0.012 give a limit of 0.0242.
constexpr double kSpanMargin = 1.1;
// Steady-time units per second, so a difference of 36,000,000,000 units is 3600 s; integer
// division drops the remainder.
constexpr int64_t kSteadyUnitsPerSecond = 10'000'000;

bool lf_log() { return LOG.value.load(); }

// Drops the last character whatever it is ("DLH4_" gives "DLH4", "A" gives ""); an empty text
// stays empty instead of underflowing size() - 1.
std::string lf_withoutLast(const std::string& text) {
    return text.empty() ? std::string() : text.substr(0, text.size() - 1);
}

bool lf_parkedOrPushing(const LiveAc& ac) {
    return ac.phase == LiveAcPhase::parked || ac.phase == LiveAcPhase::pushing_back;
}

bool lf_activeParked(const LiveAc& ac) {
    return ac.status == LiveAcStatus::active && ac.phase == LiveAcPhase::parked;
}

// Every active parked live aircraft with its seconds parked, longest first.
std::vector<std::pair<uint32_t, int64_t>> lf_parkedTimeList() {
    // Seconds come from truncating division, so 15,000,000 units count as 1 s; stable_sort keeps
    // the liveAircraft order among equal times.
    const int64_t now = gf_steadyNow();
    std::vector<std::pair<uint32_t, int64_t>> list;
    for (const LiveAc& ac : liveTraffic.liveAircraft)
        if (lf_activeParked(ac)) list.emplace_back(ac.id, (now - ac.parkedSince) / kSteadyUnitsPerSecond);
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return list;
}

}  // namespace

std::vector<ParkedLive> parkedLiveList;
std::atomic<double> parkedLiveAverageHours{0.0};

// Only the first matching live aircraft not already being removed is taken out; the log names its
// stand only while it is parked.
void gf_removeGhost(const std::string& callsign) {
    const std::string ghost = callsign + "_";
    for (LiveAc& ac : liveTraffic.liveAircraft) {
        if (ac.status == LiveAcStatus::removingfromsim || ac.callsign != ghost) continue;
        if (lf_log()) {
            if (ac.phase == LiveAcPhase::parked)
                gf_logLine(fmt::format("{:8}: {:8} is a ghost and will be removed, continue with {}",
                                       gf_standNameById(ac.standId), ghost, callsign));
            else
                gf_logLine(fmt::format("          {:8} is a ghost and will be removed, continue with {}", ghost,
                                       callsign));
        }
        // The ghost callsign is recorded before the aircraft is handed to removeAircraftFromSim.
        liveTraffic.ghostCallsigns.push_back(ghost);
        removeAircraftFromSim(ac);
        return;
    }
}

bool lf_endsInUnderscore(const std::string& text) { return !text.empty() && text.back() == '_'; }

// The base is the callsign less its last character whether or not that is "_", and aircraft
// already being removed do not count.
bool lf_baseCallsignExists(const std::string& callsign) {
    const std::string base = lf_withoutLast(callsign);
    return std::any_of(liveTraffic.liveAircraft.begin(), liveTraffic.liveAircraft.end(), [&](const LiveAc& ac) {
        return ac.status != LiveAcStatus::removingfromsim && ac.callsign == base;
    });
}

// Removes at most one static aircraft, the first active one that matches; a live aircraft with an
// empty callsign removes nothing.
void gf_removeSameRegOrCallsign(const LiveAc& live, bool onGround) {
    if (live.callsign.empty()) return;
    const std::string base = lf_withoutLast(live.callsign);
    const bool ghost = lf_endsInUnderscore(live.callsign);
    const char* where = onGround ? "on ground" : "airborne";
    // A static work callsign pairs when it equals the live callsign, the live workCallsign2 if
    // that is set, or, for a ghost, its base: live "DLH4_" pairs with a static "DLH4". An empty
    // static callsign never pairs.
    const auto pairs = [&](const std::string& cs) {
        if (cs.empty()) return false;
        return cs == live.callsign || (!live.workCallsign2.empty() && cs == live.workCallsign2) ||
               (ghost && cs == base);
    };
    for (StaticAc& st : liveTraffic.staticAircraft) {
        if (st.status != LiveAcStatus::active) continue;
        // The registration is checked before the callsigns; an empty static registration never
        // matches.
        if (!st.registration.empty() && st.registration == live.registration) {
            if (lf_log())
                gf_logLine(fmt::format("{:8}: {:8} {} removed, new {} '{}' has same regcode {}",
                                       gf_standNameById(st.standId), st.callsign, st.registration, where,
                                       live.callsign, live.registration));
            removeAircraftFromSim(st);
            return;
        }
        // The log says "same" only when the static workCallsign equals the live callsign,
        // otherwise "coupled".
        if (pairs(st.workCallsign) || pairs(st.workCallsign2)) {
            if (lf_log())
                gf_logLine(fmt::format("{:8}: {:8} '{} {}' removed, new {} {} '{}' '{}' has {} callsign",
                                       gf_standNameById(st.standId), st.callsign, st.workCallsign, st.workCallsign2,
                                       where, live.callsign, live.workCallsign, live.workCallsign2,
                                       st.workCallsign == live.callsign ? "same" : "coupled"));
            removeAircraftFromSim(st);
            return;
        }
    }
}

// Returns true when the newcomer may take the stand, removing the owner where the rules below say
// so; stand 0 is always free.
bool gf_yieldStand(uint32_t standId, const std::string& callsign) {
    if (standId == 0) return true;
    LiveAc* owner = nullptr;
    // Only the first live aircraft with that stand is looked at, whatever its status.
    for (LiveAc& ac : liveTraffic.liveAircraft)
        if (ac.standId == standId) {
            owner = &ac;
            break;
        }
    // An owner that is not active, or is not parked, pushing back or pushed back, does not hold
    // the stand.
    if (!owner) return true;
    LiveAc& o = *owner;
    if ((o.phase != LiveAcPhase::parked && o.phase != LiveAcPhase::pushing_back &&
         o.phase != LiveAcPhase::pushed_back) ||
        o.status != LiveAcStatus::active)
        return true;
    const std::string stand = gf_standNameById(standId);
    const std::string a = lf_withoutLast(callsign), b = lf_withoutLast(o.callsign);
    // A newcomer with the owner's own callsign replaces it.
    if (callsign == o.callsign) {
        if (lf_log())
            gf_logLine(fmt::format("{:8}: {:8} ac with same callsign {} wants it, remove existing ... ", stand,
                                   o.callsign, callsign));
        removeAircraftFromSim(o);
        return true;
    }
    // The newcomer less its last character is the owner's callsign (newcomer "DLH4_", owner
    // "DLH4"): the owner keeps the stand.
    if (a == o.callsign) return false;
    // The owner is the newcomer's ghost ("DLH4_" against "DLH4"), or any ghost facing a non-ghost:
    // the owner goes.
    if (callsign == b || (lf_endsInUnderscore(o.callsign) && !lf_endsInUnderscore(callsign))) {
        if (lf_log()) gf_logLine(fmt::format("{:8}: {:8} ghost, replace by {}", stand, o.callsign, callsign));
        removeAircraftFromSim(o);
        return true;
    }
    // A ghost newcomer never displaces a non-ghost owner, and a keepParked owner is kept against
    // any remaining newcomer.
    if (lf_endsInUnderscore(callsign) && !lf_endsInUnderscore(o.callsign)) return false;
    if (o.keepParked) return false;
    if (lf_log())
        gf_logLine(fmt::format("{:8}: {:8} removed because another live {} wants the stand ...", stand, o.callsign,
                               callsign));
    removeAircraftFromSim(o);
    return true;
}

// Removes every active parked or pushing-back live aircraft on the adjacent stand, not just the
// first, whose wings could reach the target stand; an unknown adjacent stand or one at 0,0 is
// skipped.
void lf_removeAdjacentCollider(uint32_t adjacentStandId, const LiveAc& arriving, const ParkStand& target) {
    const ParkStand* adjacent = gf_standById(adjacentStandId);
    if (!adjacent || (adjacent->position.lat == 0 && adjacent->position.lon == 0)) return;
    for (LiveAc& o : liveTraffic.liveAircraft) {
        if (&o == &arriving || o.standId != adjacentStandId || o.status != LiveAcStatus::active ||
            !lf_parkedOrPushing(o))
            continue;
        // Both aircraft are placed at their stand positions: half-spans summing 0.022 times 1.1
        // give 0.0242, so stands 0.020 apart collide and stands 0.030 apart do not.
        if ((o.halfWingspan + arriving.halfWingspan) * kSpanMargin < gf_distanceNm(adjacent->position, target.position))
            continue;
        if (lf_log())
            gf_logLine(fmt::format("{:8}: {:8} removed by parking {} at adjacent and possibly colliding stand {}",
                                   adjacent->name, o.callsign, arriving.callsign, target.name));
        removeAircraftFromSim(o);
    }
}

void gf_collisionAvoidanceWithStatic(LiveAc& ac) {
    // Skipped during landing and take-off rolls; otherwise the check position is stored even when
    // nothing is removed.
    if (ac.landingRoll || ac.takeOffRoll) return;
    ac.lastCheckLat = ac.lat;
    ac.lastCheckLon = ac.lon;
    const LatLon position{ac.lat, ac.lon};
    for (StaticAc& st : liveTraffic.staticAircraft) {
        if (st.status != LiveAcStatus::active || st.callsign == ac.callsign) continue;
        const double limit = (st.halfWingspan + ac.halfWingspan) * kSpanMargin;
        // Measures to the static aircraft's stand position; a distance equal to the limit still
        // counts as a collision, and only the first colliding static is removed.
        if (gf_distanceNm(LatLon{st.standLat, st.standLon}, position) > limit) continue;
        if (lf_log())
            gf_logLine(fmt::format("{:8}: {:8} removed for collision avoidance with static {}",
                                   gf_standNameById(st.standId), st.callsign, ac.callsign));
        removeAircraftFromSim(st);
        return;
    }
}

// Without the average, parkedLiveAverageHours is left as it was.
int32_t gf_countParkedLive(bool withAverage) {
    int32_t count = 0;
    int64_t halfHours = 0;
    const int64_t now = withAverage ? gf_weekdayAndHalfHour() : 0;
    for (const LiveAc& ac : liveTraffic.liveAircraft) {
        if (!lf_activeParked(ac)) continue;
        ++count;
        if (withAverage)
            halfHours += gf_halfHoursBetween(static_cast<int64_t>(ac.parkedSlot), now);
    }
    if (withAverage)
        parkedLiveAverageHours =
            count == 0 ? 0.0 : static_cast<double>(halfHours) / (2.0 * static_cast<double>(count)) + 0.5;
    return count;
}

// Rebuilds parkedLiveList from scratch; removed aircraft do not appear in it.
void gf_removeLongParkedLive() {
    parkedLiveList.clear();
    const int64_t now = gf_steadyNow();
    const bool timeLimit = !INITIAL_LOAD_ONLY.value.load();
    for (LiveAc& ac : liveTraffic.liveAircraft) {
        if (!lf_activeParked(ac)) continue;
        if (ac.keepParked) {
            // Kept-parked aircraft are listed with 0 minutes and never removed, so they sort to
            // the front.
            parkedLiveList.push_back({ac.callsign, 0, ac.standId, 0});
            continue;
        }
        const int64_t minutes = (now - ac.parkedSince) / kSteadyUnitsPerMinute;
        const int64_t limit = ac.sizeCategory == static_cast<uint32_t>(SizeCategory::Heavy) ? kMaxParkedMinutesHeavy
                                                                                           : kMaxParkedMinutes;
        // Strictly above the limit: a Heavy goes at 181 minutes, any other category at 91; with
        // INITIAL_LOAD_ONLY set nothing is removed but all are listed.
        if (timeLimit && minutes > limit) {
            if (lf_log())
                gf_logLine(fmt::format("{:8}: {:8} parked {} minutes, removed", gf_standNameById(ac.standId),
                                       ac.callsign, minutes));
            removeAircraftFromSim(ac);
            continue;
        }
        parkedLiveList.push_back({ac.callsign, 0, ac.standId, static_cast<int32_t>(minutes)});
    }
    std::stable_sort(parkedLiveList.begin(), parkedLiveList.end(),
                     [](const ParkedLive& a, const ParkedLive& b) { return a.minutes < b.minutes; });
}

// A maximum below 1 turns the check off. extra counts aircraft about to park; at most one live and
// one static aircraft are removed per call.
void gf_enforceMaxPark(int32_t extra) {
    const int32_t most = gf_standService().maxParkedAircraft();
    if (most < 1) return;
    const int32_t parked = gf_countParkedLive(false) + extra;
    if (!INITIAL_LOAD_ONLY.value.load() && parked > most) {
        const auto list = lf_parkedTimeList();
        // The front of the list is the longest-parked live aircraft.
        if (!list.empty()) {
            LiveAc* ac = gf_findLiveAc(list.front().first);
            if (ac && ac->status == LiveAcStatus::active) {
                gf_logLine(fmt::format("{:8}: {} live max park exceeded, removed", gf_standNameById(ac->standId),
                                       ac->callsign));
                removeAircraftFromSim(*ac);
            }
        }
    }
    // Static aircraft already being removed still count toward the total.
    const auto statics = std::count_if(
        liveTraffic.staticAircraft.begin(), liveTraffic.staticAircraft.end(), [](const StaticAc& ac) {
            return ac.status == LiveAcStatus::active || ac.status == LiveAcStatus::removingfromsim;
        });
    // With a maximum of 10, 7 parked live, extra 1 and 3 statics make 11, so one static goes.
    if (parked + statics <= most) return;
    StaticAc* earliest = nullptr;
    for (StaticAc& st : liveTraffic.staticAircraft) {
        if (st.status != LiveAcStatus::active && st.status != LiveAcStatus::removingfromsim) continue;
        // Strict comparison keeps the first of equal week slots.
        if (!earliest || gf_weekSlot(static_cast<int64_t>(st.parkedSlot)) <
                             gf_weekSlot(static_cast<int64_t>(earliest->parkedSlot)))
            earliest = &st;
    }
    // If the earliest static is already being removed, no second one is taken.
    if (!earliest || earliest->status != LiveAcStatus::active) return;
    gf_logLine(fmt::format("{:8}: {} static max park exceeded, removed", gf_standNameById(earliest->standId),
                           earliest->callsign));
    removeAircraftFromSim(*earliest);
}

// Clears the reserved stand of at most one aircraft: a static one first, otherwise an active
// parked live one.
void gf_removeAircraftAtStand() {
    const ParkStand* stand = gf_standByName(gf_standService().reservedStand());
    if (!stand) return;  // no stand of that name: nothing stands there
    for (StaticAc& st : liveTraffic.staticAircraft) {
        if (st.status == LiveAcStatus::active && st.standId == stand->id) {
            removeAircraftFromSim(st);
            return;
        }
    }
    for (LiveAc& ac : liveTraffic.liveAircraft) {
        if (lf_activeParked(ac) && ac.standId == stand->id) {
            removeAircraftFromSim(ac);
            return;
        }
    }
}

void gf_removeLongestParkedLive(size_t n) {
    const auto list = lf_parkedTimeList();
    // Removes up to n aircraft in longest-parked order; an id no longer found still uses up one of
    // the n, and n 0 removes nothing.
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        LiveAc* ac = gf_findLiveAc(list[i].first);
        if (!ac) continue;
        gf_logLine(fmt::format("live parked {} at {} removed", gf_liveAcText(*ac), gf_standNameById(ac->standId)));
        removeAircraftFromSim(*ac);
    }
}

}  // namespace vorn
