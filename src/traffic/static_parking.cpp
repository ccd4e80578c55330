/*
 * Places static parked aircraft, one candidate per call, and flushes them.
 * gf_parkNextStaticCandidate pops the last candidate from the stand service's list. It drops the
 * candidate when a parked or parking live aircraft, or any static aircraft, stands on its stand or
 * an adjacent one. Otherwise it builds a static aircraft with a fresh id and callsign, matches a
 * livery and queues a creation request keyed by that id. Ids come from a file-level counter that
 * cycles through 1..kStaticIdCount-1 and skips ids in use. gf_flushStaticAircraft uses the request
 * key to withdraw queued creations.
 */
#include "traffic/static_parking.h"

#include <algorithm>

#include <fmt/format.h>

#include "aircraft/static_livery_matching.h"
#include "core/geometry.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/time_text.h"
#include "traffic/conflicts.h"
#include "traffic/live_lookups.h"

namespace vorn {
namespace {

// The last id handed out; the next search starts one past it.
uint32_t gStaticIdCounter = 0;

bool lf_log() { return LOG.value.load(); }

bool lf_idInUse(uint32_t id) {
    return std::any_of(liveTraffic.staticAircraft.begin(), liveTraffic.staticAircraft.end(),
                       [id](const StaticAc& ac) { return ac.id == id; });
}

// The stands that a candidate on the stand would touch: the stand and its
// adjacent stands.
bool lf_onOrNextTo(uint32_t standId, const ParkStand* stand, uint32_t candidateStand) {
    // Stand id 0 means no stand, so such an aircraft never blocks.
    if (standId == 0) return false;
    if (standId == candidateStand) return true;
    // Adjacency comes from the candidate's stand; with no stand found, only the same id counts.
    return stand && std::find(stand->adjacent.begin(), stand->adjacent.end(), standId) != stand->adjacent.end();
}

}  // namespace

uint32_t lf_nextStaticId() {
    // At most one full round: every id in use leaves the counter where it was.
    for (uint32_t i = 0; i < kStaticIdCount; ++i) {
        gStaticIdCounter = (gStaticIdCounter + 1) % kStaticIdCount;
        // Id 0 is skipped: a counter of 9999 wraps to 0, which fails the test, and the next step
        // yields 1 if it is free.
        if (gStaticIdCounter != 0 && !lf_idInUse(gStaticIdCounter)) return gStaticIdCounter;
    }
    // 0 is the "no free id" result that callers test.
    return 0;
}

// The modulo keeps the counter in 0..9999; for example, 10005 becomes 5, so the next search starts
// at 6.
void gf_setStaticIdCounter(uint32_t value) { gStaticIdCounter = value % kStaticIdCount; }

std::string lf_staticCallsign(const std::string& text) {
    std::string callsign = text;
    while (!callsign.empty() && callsign.back() == '_') callsign.pop_back();
    // Example: "AB12__" loses its underscores and becomes "AB12*"; "AB12*" comes back unchanged;
    // an empty text gives "*".
    if (!callsign.empty() && callsign.back() == '*') return callsign;
    return fmt::format("{}{}", callsign, "*");
}

std::string lf_detcs(const StaticCandidate& c) {
    // A true selector prefers callsign1, a false one callsign2; the other is the fallback when the
    // preferred one is empty.
    const std::string& first = c.selector ? c.callsign1 : c.callsign2;
    const std::string& other = c.selector ? c.callsign2 : c.callsign1;
    const std::string& chosen = first.empty() ? other : first;
    if (chosen.empty()) {
        gf_logMarked(fmt::format("{} callsign is empty..", "lf_detcs"));
        return {};
    }
    return lf_staticCallsign(chosen);
}

bool gf_matchLiveryStaticAc(StaticAc& ac, const ParkStand& stand) {
    return gf_matchLiveryStaticAc(static_cast<AircraftData&>(ac), LiveryStand{stand.name, stand.cargo});
}

void gf_parkNextStaticCandidate() {
    auto* candidates = gf_staticCandidates();
    auto* stands = gf_parkStands();
    if (!candidates || candidates->empty() || !stands || stands->empty()) return;
    // The candidate leaves the list before any test, so a refused candidate is dropped, not
    // retried.
    const StaticCandidate c = std::move(candidates->back());
    candidates->pop_back();
    const ParkStand* stand = gf_standById(c.standId);
    const std::string standName = gf_standNameById(c.standId);

    for (const LiveAc& ac : liveTraffic.liveAircraft) {
        if (ac.phase != LiveAcPhase::parked && ac.phase != LiveAcPhase::parking) continue;
        if (!lf_onOrNextTo(ac.standId, stand, c.standId)) continue;
        if (lf_log()) {
            if (ac.standId == c.standId)
                gf_logLine(fmt::format("{:8}: no static parking for {}, live aircraft {} standing here", standName,
                                       c.callsign1, ac.callsign));
            else
                gf_logLine(fmt::format("{:8}: no static parking for {}, live aircraft {} is adjacent at {}, possibly "
                                       "colliding",
                                       standName, c.callsign1, ac.callsign, gf_standNameById(ac.standId)));
        }
        return;
    }
    // Static aircraft block whatever their status.
    for (const StaticAc& ac : liveTraffic.staticAircraft) {
        if (!lf_onOrNextTo(ac.standId, stand, c.standId)) continue;
        if (lf_log())
            gf_logLine(fmt::format("{:8}: no static parking for {}, static aircraft {} is adjacent at {}, possibly "
                                   "colliding",
                                   standName, c.callsign1, ac.callsign, gf_standNameById(ac.standId)));
        return;
    }
    // Checked only after the blocking loops, which with no stand could match only the same stand
    // id.
    if (!stand) {
        gf_logMarked(fmt::format("stand with id {} not found", standName));
        return;
    }
    const uint32_t id = lf_nextStaticId();
    if (id == 0) return;  // every id is in use
    // With no callsign1, the callsign is airline, id and "*"; for example, airline "XY" with id 42
    // gives "XY42*".
    const std::string callsign =
        c.callsign1.empty() ? fmt::format("{}{}{}", c.airline, id, "*") : lf_detcs(c);

    TrafficRecord record;
    record.airline = c.airline;
    record.type = c.type;
    record.callsign = callsign;
    record.workCallsign = c.callsign1;
    record.workCallsign2 = c.callsign2;
    record.registration = c.registration;
    AircraftData data(record);
    data.id = id;
    // The aircraft goes into the list before livery matching, and a failed match pops it again, so
    // no entry stays without a livery.
    StaticAc& ac = liveTraffic.staticAircraft.emplace_back(std::move(data), stand->id, stand->position.lat,
                                                           stand->position.lon, stand->headingRad, stand->cargo);
    if (!gf_matchLiveryStaticAc(ac, *stand)) {
        liveTraffic.staticAircraft.pop_back();
        return;
    }
    // The parked slot lies halfHoursParked half hours before now, so the mean parked hours count
    // from that earlier slot.
    ac.parkedSlot = static_cast<uint64_t>(gf_slotsBefore(gf_weekdayAndHalfHour(), c.halfHoursParked));
    ac.status = LiveAcStatus::adding2sim;
    CreateAcRequest request;
    request.position = {stand->position.lat, stand->position.lon, 0, 0, 0, stand->headingRad * kRadToDeg, 1, 0};
    request.callsign = ac.callsign;
    request.containerTitle = ac.liveryTitle;
    // The key is the static id, which gf_flushStaticAircraft looks up to withdraw a queued
    // creation.
    request.key = id;
    liveTraffic.pendingStaticCreations.push_back(std::move(request));
}

void gf_flushStaticAircraft() {
    for (StaticAc& ac : liveTraffic.staticAircraft) {
        if (ac.status == LiveAcStatus::active) {
            removeAircraftFromSim(ac);
        } else if (ac.status == LiveAcStatus::adding2sim && !ac.removeWhenActive) {
            if (gf_removePendingByKey(liveTraffic.pendingStaticCreations, ac.id))
                ac.eraseWithdrawn = true;
            else
                ac.removeWhenActive = true;
        }
    }
    // Only withdrawn entries leave the list here.
    std::erase_if(liveTraffic.staticAircraft, [](const StaticAc& ac) { return ac.eraseWithdrawn; });
}

}  // namespace vorn
