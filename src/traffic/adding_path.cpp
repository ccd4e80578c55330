// The adding path: what the simulator reports about our objects (appeared,
// removed, refused, near the ground, static data), the activation of appeared
// objects, their flight plans, and the removal of objects no record claims.
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "aircraft/matching_bookkeeping.h"
#include "airports/park_stands.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/time_text.h"
#include "simlink/flight_plan.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_queues.h"
#include "traffic/adding_path.h"
#include "traffic/flight_movement.h"
#include "traffic/live_aircraft.h"
#include "traffic/live_lookups.h"
#include "traffic/live_traffic.h"
#include "traffic/live_update.h"
#include "traffic/livery_respawn.h"
#include "traffic/path_points.h"
#include "traffic/sim_requests.h"
#include "traffic/traffic_filters.h"

namespace vorn {
namespace {

// A simulator object id below this is refused by lf_onLiveAppeared and, for statics, by
// gf_processAddingStack.
constexpr uint32_t kLowestObjectId = 3;
// A reported CG height outside 1 to 35 ft is ignored, and the previous cgHeight stays.
constexpr double kMinCgHeightFt = 1.0;
constexpr double kMaxCgHeightFt = 35.0;
// lf_staticData accepts a ground pitch only in (-1°, 2.5°]; for example 0.05 rad (about 2.9°) is
// replaced by the 0.7° default, and so is exactly -1°.
constexpr double kMinGroundPitchRad = -0.017453292519943295;  // -1 degree
constexpr double kMaxGroundPitchRad = 0.04363323129985824;    // 2.5 degrees
constexpr double kDefaultGroundPitchRad = 0.012217304763960306;  // 0.7 degrees
// Stored in an event's reserved counter once its activation has run; such events are skipped, then
// erased.
constexpr uint32_t kActivationDone = UINT32_MAX;

// An object of ours that no record claims: taken out of the simulator.
void lf_removeOrphan(uint32_t objectId, std::string_view why) {
    // Only logs and queues the id in removalIds; no record is changed.
    gf_logMarked(fmt::format("object {} {}: removed from the simulator", objectId, why));
    liveTraffic.removalIds.push_back(objectId);
}

// For a tracked live aircraft, key 1 handling runs only on the change to the ground, gated by
// onGround, takeOffCountdown, removal status and phase. Every report, whatever its key, updates
// heightAboveGround, and also the altitude while the aircraft is on the ground or takeOffCountdown
// is 2 or more.
void lf_nearGround(const SimObjectEvent& e) {
    LiveAc* ac = gf_findLiveAcByObject(e.objectId);
    if (!ac) return;
    if (e.key == 1 && !ac->onGround && ac->takeOffCountdown < 2 && ac->status != LiveAcStatus::removingfromsim &&
        ac->phase != LiveAcPhase::take_off) {
        // Where its ground reports are not mirrored, a flying aircraft that
        // comes down onto the ground has landed: nothing will lead it to a
        // stand. (One born on a take-off roll is not coming down.)
        const bool landed = ac->flareStage != 0 || ac->landing;
        const bool away = ac->phase == LiveAcPhase::flying && (landed || ac->reportedVerticalSpeed < 0) &&
                          !gf_groundReportsMirrored({ac->lat, ac->lon});
        // A touchdown is set up only for a landing or an away aircraft; only away ones are sent to
        // roll out and leave.
        if (landed || away) lf_touchdown(*ac);
        ac->onGround = true;
        ac->altitudeStep = 0;
        ac->takeOffCountdown = 1;
        if (away) gf_rollOutAndLeave(*ac);
    }
    ac->heightAboveGround = e.b;
    // altitude is e.a plus the CG height; for example e.a 420 and cgHeight 8 give 428.
    if (ac->onGround || ac->takeOffCountdown >= 2) ac->altitude = e.a + ac->cgHeight;
}

// e.a is taken as the CG height and e.b as the ground pitch in radians; each is checked against
// its range.
void lf_staticData(const SimObjectEvent& e) {
    LiveAc* ac = gf_findLiveAcByObject(e.objectId);
    if (!ac) return;
    if (e.a >= kMinCgHeightFt && e.a <= kMaxCgHeightFt) ac->cgHeight = e.a;
    ac->groundPitch = (e.b <= kMinGroundPitchRad || e.b > kMaxGroundPitchRad) ? kDefaultGroundPitchRad : e.b;
}

void lf_createFailed(const SimObjectEvent& e) {
    // A key above kLastStaticId names a live record, otherwise a static one; only live records
    // hold a stand mark to release. A key no record has is ignored.
    if (e.key > kLastStaticId) {
        auto& live = liveTraffic.liveAircraft;
        for (size_t i = 0; i < live.size(); ++i) {
            if (live[i].id != e.key) continue;
            gf_liveryCouldNotBeCreated(live[i]);
            gf_releaseStandMark(live[i]);
            lf_eraseLiveAc(live, i);
            return;
        }
    } else {
        auto& statics = liveTraffic.staticAircraft;
        for (size_t i = 0; i < statics.size(); ++i) {
            if (statics[i].id != e.key) continue;
            gf_liveryCouldNotBeCreated(statics[i]);
            lf_eraseLiveAc(statics, i);
            return;
        }
    }
}

// After an activation: a removal asked for meanwhile is carried out now.
void lf_removeIfAsked(SimAircraft& ac) {
    if (!ac.removeWhenActive) return;
    // Cleared before the removal, so a later activation does not remove the aircraft a second
    // time.
    ac.removeWhenActive = false;
    removeAircraftFromSim(ac);
}

}  // namespace

// Returns false for an id below 3 without touching the record, so the caller can treat it as an
// orphan. A failed StaticCG request is logged and reported, yet still returns true, because the
// object is already bound.
bool lf_onLiveAppeared(LiveAc& ac, const SimObjectEvent& e) {
    if (e.objectId < kLowestObjectId) return false;
    ac.objectId = e.objectId;
    ac.simRequestTick.reset();
    ac.heightAboveGround = e.b;
    if (!ac.path.empty() && !ac.path.front().airborne) lf_appearedOnGround(ac);
    lf_setFlightPlan(ac);
    if (!gf_simRequests().requestStaticCg(ac.objectId)) {
        gf_logMarked("SimConnect request StaticCG fails");
        gf_onSimConnectRequestError();
    }
    return true;
}

void lf_appearedOnGround(LiveAc& ac) {
    ac.onGround = true;
    ac.altitudeStep = 0;
    // A parked arrival takes its stand: static candidates for that stand are dropped, and any
    // active static on it is removed from the simulator.
    if (ac.phase == LiveAcPhase::parked) {
        ac.parkedSlot = static_cast<uint64_t>(gf_weekdayAndHalfHour());
        const std::string stand = gf_standNameById(ac.standId);
        if (LOG.value.load()) gf_logLine(fmt::format("{:8}: {:8} parks", stand, ac.callsign));
        if (auto* candidates = gf_staticCandidates())
            std::erase_if(*candidates, [&](const StaticCandidate& c) { return c.standId == ac.standId; });
        for (StaticAc& st : liveTraffic.staticAircraft) {
            if (st.status != LiveAcStatus::active || st.standId != ac.standId) continue;
            if (LOG.value.load())
                gf_logLine(fmt::format("{:8}: {:8} parks over static {} ", stand, ac.callsign, st.callsign));
            removeAircraftFromSim(st);
        }
    }
    // Set for every ground appearance, parked or not.
    ac.takeOffCountdown = 1;
}

void lf_setFlightPlan(LiveAc& ac) {
    // Both airports are required; the file is named from the object id, so lf_onObjectRemoved can
    // find it again. An exception from writing or from the request is logged, and hasFlightPlan
    // stays false.
    if (ac.origin.empty() || ac.destination.empty()) return;
    const auto path = gf_flightPlanFolder() / gf_flightPlanFileName(ac.objectId);
    bool ok = false;
    try {
        ok = gf_writeFlightPlan(path, ac.sizeCategory, ac.origin, ac.destination) &&
             gf_simRequests().setFlightPlan(ac.objectId, path.string());
    } catch (const std::exception& e) {
        gf_logMarked(fmt::format("flight plan of {}: {}", gf_liveAcLongText(ac), e.what()));
    }
    ac.hasFlightPlan = ok;
    if (!ok) gf_logMarked(fmt::format("{} creating a flight plan failed", gf_liveAcLongText(ac)));
}

void lf_touchdown(LiveAc& ac) {
    ac.derotating = true;
    ac.landingRoll = true;
    ac.landing = false;
    ac.landedHere = true;
    ac.runwayHeading = ac.heading;
    liveTraffic.landingWatch = false;
    // Rotorcraft get no spoiler event.
    if (ac.sizeCategory != static_cast<uint32_t>(SizeCategory::Rotorcraft))
        gf_queueClientEvent({ac.objectId, kClientSpoilersSet, 16383});
    gf_touchdownLevers(ac);
    const auto n = static_cast<int64_t>(ac.derotationTicks);
    // A tick count of zero or less is logged instead of being divided by. Otherwise, for example,
    // pitch 0.0622, groundPitch 0.0122 and 10 ticks give a pitchStep of -0.005 per tick, and bank
    // 0.1 gives a bankStep of -0.01.
    if (n <= 0) {
        gf_logLine(fmt::format("{} ! onGround slots {:.1f}", ac.callsign, static_cast<double>(n)));
        ac.pitchStep = ac.groundPitch;
        ac.bankStep = 0;
    } else {
        ac.pitchStep = (ac.groundPitch - ac.pitch) / static_cast<double>(n);
        ac.bankStep = -ac.bank / static_cast<double>(n);
    }
    liveTraffic.duplicateCheckIds.push_back(ac.id);
}

void lf_onObjectRemoved(uint32_t objectId) {
    // Live records are searched before statics; an id no record holds is ignored.
    auto& live = liveTraffic.liveAircraft;
    for (size_t i = 0; i < live.size(); ++i) {
        LiveAc& ac = live[i];
        if (ac.objectId != objectId) continue;
        // An object removed for a livery respawn goes to the livery code, and the record is kept.
        if (ac.status == LiveAcStatus::liveryrespawn) {
            gf_liveryObjectGone(ac);
            return;
        }
        if (ac.hasFlightPlan) {
            const auto path = gf_flightPlanFolder() / gf_flightPlanFileName(objectId);
            std::error_code ec;
            // The error_code forms never throw; if exists itself fails, remove is skipped and the
            // error is logged.
            if (std::filesystem::exists(path, ec) && !ec) std::filesystem::remove(path, ec);
            if (ec) gf_logMarked(fmt::format("flight plan {} not deleted: {}", path.string(), ec.message()));
        }
        lf_eraseLiveAc(live, i);
        return;
    }
    auto& statics = liveTraffic.staticAircraft;
    for (size_t i = 0; i < statics.size(); ++i) {
        if (statics[i].objectId != objectId) continue;
        lf_eraseLiveAc(statics, i);
        return;
    }
}

// Each call moves every pending event one step. A live aircraft's lights are toggled at steps 50
// and 100, and every event is activated at step 200. For example, an event queued with reserved 0
// reaches 200 on its 200th call.
void lf_activateAppeared() {
    bool anyDone = false;
    for (SimObjectEvent& e : liveTraffic.appearedObjects) {
        if (e.reserved == kActivationDone) continue;
        if (e.reserved < kActivationSteps) ++e.reserved;
        if (e.kind == SimObjectEventKind::OwnLiveAppeared && (e.reserved == kFirstToggle || e.reserved == kSecondToggle)) {
            if (!gf_simRequests().allLightsToggle(e.objectId)) {
                gf_logMarked("SimConnect gf_allLightsToggle fails");
                gf_onSimConnectRequestError();
            }
        }
        if (e.reserved < kActivationSteps) continue;
        e.reserved = kActivationDone;
        anyDone = true;
        if (e.kind == SimObjectEventKind::OwnStaticAppeared) {
            StaticAc* ac = gf_findStaticAc(e.key);
            if (!ac) {
                lf_removeOrphan(e.objectId, "appeared for a static aircraft that is gone");
                continue;
            }
            ac->status = LiveAcStatus::active;
            ac->objectId = e.objectId;
            setParkedConfiguration(*ac);
            lf_removeIfAsked(*ac);
        } else {
            LiveAc* ac = gf_findLiveAc(e.key);
            // The object id must still match: the record may have been re-buffered and now wait
            // for a different object.
            if (!ac || ac->objectId != e.objectId) {
                lf_removeOrphan(e.objectId, "appeared for an aircraft that is gone");
                continue;
            }
            lf_activateLiveAc(*ac);
            lf_removeIfAsked(*ac);
        }
    }
    // Erased after the loop, because erasing inside the range-for would invalidate its iterators.
    if (anyDone)
        std::erase_if(liveTraffic.appearedObjects, [](const SimObjectEvent& e) { return e.reserved == kActivationDone; });
}

// Handles each taken event by kind. Appeared objects that pass the checks are queued in
// appearedObjects with reserved 0 for the stepwise activation; any other appeared object is
// removed as an orphan.
void gf_processAddingStack() {
    // Swapped out under its own mutex, which is never held with simQueueMutex.
    const std::vector<SimObjectEvent> events = gf_takeSimObjectEvents();
    for (const SimObjectEvent& e : events) {
        switch (e.kind) {
            case SimObjectEventKind::OwnLiveAppeared: {
                // A key at or below kLastStaticId is a static key, so it cannot belong to a live
                // aircraft.
                LiveAc* ac = e.key > kLastStaticId ? gf_findLiveAc(e.key) : nullptr;
                // Only a record that is still being added and has no object yet accepts one; a
                // second appearance for the same aircraft is removed.
                if (!ac || ac->status != LiveAcStatus::adding2sim || ac->objectId != 0) {
                    lf_removeOrphan(e.objectId, fmt::format("appeared for key {}, which no aircraft waits for", e.key));
                    break;
                }
                if (lf_onLiveAppeared(*ac, e)) {
                    // An object that came late for a withdrawn creation of the
                    // same aircraft serves the new record: its own request stays back.
                    gf_removePendingByKey(liveTraffic.pendingLiveCreations, ac->id);
                    SimObjectEvent entry = e;
                    entry.reserved = 0;
                    liveTraffic.appearedObjects.push_back(entry);
                } else {
                    // Not an object of ours: the aircraft is created again.
                    lf_removeOrphan(e.objectId, "is no valid object id");
                    ac->status = LiveAcStatus::buffer;
                    // No object is bound, so a removal asked for earlier has nothing left to act
                    // on.
                    ac->removeWhenActive = false;
                }
                break;
            }
            case SimObjectEventKind::OwnStaticAppeared: {
                StaticAc* ac = gf_findStaticAc(e.key);
                if (!ac || e.objectId < kLowestObjectId) {
                    lf_removeOrphan(e.objectId, fmt::format("appeared for static key {}, which is gone", e.key));
                    break;
                }
                ac->simRequestTick.reset();
                SimObjectEvent entry = e;
                entry.reserved = 0;
                liveTraffic.appearedObjects.push_back(entry);
                break;
            }
            case SimObjectEventKind::Removed: lf_onObjectRemoved(e.objectId); break;
            case SimObjectEventKind::OtherNearGround: lf_nearGround(e); break;
            case SimObjectEventKind::StaticData: lf_staticData(e); break;
            case SimObjectEventKind::CreateFailed: lf_createFailed(e); break;
            default: break;
        }
    }
    // Runs on every call while any activation is pending, even when no new event arrived.
    if (!liveTraffic.appearedObjects.empty()) lf_activateAppeared();
}

}  // namespace vorn
