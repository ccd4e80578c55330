#include "traffic/traffic_driver.h"

#include <array>
#include <cmath>
#include <mutex>

#include <fmt/format.h>

#include "aircraft/dbase_regcodes.h"
#include "airports/park_stands.h"
#include "core/geometry.h"
#include "core/log.h"
#include "core/loop_timing.h"
#include "core/settings.h"
#include "simlink/sim_state.h"
#include "traffic/incoming_traffic.h"
#include "traffic/live_traffic.h"
#include "traffic/live_update.h"
#include "traffic/loop_state.h"
#include "traffic/park_airport_state.h"
#include "traffic/path_points.h"
#include "traffic/sim_requests.h"
#include "traffic/spawning.h"
#include "traffic/static_parking.h"
#include "traffic/tcp_link.h"
#include "traffic/traffic_filters.h"
#include "traffic/unanswered_requests.h"

namespace vorn {
namespace {

constexpr double kParkElevationBandFt = 120.0;
constexpr double kLowAltitudeFt = 10000.0;
constexpr double kSlowKt = 5.0;
constexpr double kFastKt = 80.0;
constexpr double kSpeedJumpRatio = 10.0;
constexpr double kMinRecordGapSeconds = 1.0;
constexpr double kThinAirborneKt = 120.0;
constexpr double kThinAirborneTrackDeg = 1.0;
constexpr double kThinAirborneNm = 0.2429805615550756;  // 450 m
constexpr double kThinGroundKt = 30.0;
constexpr double kThinGroundTrackDeg = 2.0;
constexpr double kThinGroundNm = 0.010799136069114472;  // 20 m
constexpr double kThinGroundMaxSeconds = 15.0;
constexpr double kFastFrameRate = 50.0;

uint32_t lf_tick() { return trafficTick.load(std::memory_order_relaxed); }

double lf_parkElevation() {
    const auto park = gf_trafficParkAirport();
    return park ? park->elevationFt : kNoParkAirportElevationFt;
}

// Between 0 and 10000 ft and within 120 ft of the park airport: on its ground.
bool lf_onParkGround(double altitudeFt) {
    return altitudeFt > 0 && altitudeFt < kLowAltitudeFt &&
           std::fabs(altitudeFt - lf_parkElevation()) <= kParkElevationBandFt;
}

void lf_handOverPositions() {
    const LoopStageScope stage(LoopStage::PositionHandOver);
    std::unique_lock lock(simQueueMutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        if (simFrameRate.load() <= kFastFrameRate) {
            positionFillBuffer->clear();
            return;
        }
        const LoopStageScope wait(LoopStage::SimQueueLock);
        lock.lock();
    }
    std::swap(positionFillBuffer, positionSendBuffer);
    positionFillBuffer->clear();
}

template <typename T>
void lf_compact(std::vector<T>& records) {
    std::erase_if(records, [](const T& r) { return r.eraseNow || r.eraseWithdrawn; });
}

}  // namespace

double gf_trackDifference(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

void lf_updateAllLiveAc() {
    const LoopStageScope stage(LoopStage::AircraftUpdate);
    bool flagged = false;
    for (LiveAc& ac : liveTraffic.liveAircraft) flagged |= updateLiveAc(ac);
    if (flagged) lf_compact(liveTraffic.liveAircraft);
    lf_compact(liveTraffic.staticAircraft);
    lf_handOverPositions();
}

void lf_releaseSimRequests() {
    const LoopStageScope stage(LoopStage::SimRequests);
    const uint32_t tick = lf_tick();
    if (tick % kRemovalTicks != 0) return;
    if (!liveTraffic.removalIds.empty()) {
        {
            const auto lock = gf_lockSimQueue();
            removeQueue.push_back(liveTraffic.removalIds.front());
        }
        gf_noteRemovalSent(liveTraffic.removalIds.front());
        liveTraffic.removalIds.pop_front();
    }
    if (tick % kCreationTicks != 0) return;
    if (!liveTraffic.pendingLiveCreations.empty()) {
        gf_queueCreateAc(liveTraffic.pendingLiveCreations.front());
        gf_noteCreationSent(liveTraffic.pendingLiveCreations.front().key);
        liveTraffic.pendingLiveCreations.pop_front();
        return;
    }
    if (!liveTraffic.pendingStaticCreations.empty()) {
        gf_queueCreateAc(liveTraffic.pendingStaticCreations.front());
        gf_noteCreationSent(liveTraffic.pendingStaticCreations.front().key);
        liveTraffic.pendingStaticCreations.pop_front();
    }
    if (const auto* candidates = gf_staticCandidates(); candidates && !candidates->empty())
        gf_parkNextStaticCandidate();
}

void lf_processIncoming(TrafficRecord& record) {
    LiveAc* ac = gf_findLiveAc(record.id);
    if (!ac) {
        if (!record.callsign.empty()) {
            for (const LiveAc& other : liveTraffic.liveAircraft)
                if (other.callsign == record.callsign && other.type == record.type) return;
        }
        lf_completeAndCreate(record);
        return;
    }
    if (ac->status == LiveAcStatus::liveryrespawn || ac->status == LiveAcStatus::removingfromsim) return;
    // Landed away from the park airport: it rolls out on made-up points and leaves.
    if (ac->leavesAfterRollOut) return;
    if (!ac->path.empty()) {
        const PathPoint& last = ac->path.back();
        const double gs = record.groundSpeed, lastGs = last.groundSpeed;
        if (record.timestamp - ac->lastRecordTime <= kMinRecordGapSeconds) return;
        if (lastGs > kSlowKt && gs >= kSpeedJumpRatio * lastGs) return;
        if (gs > kSlowKt && lastGs >= kSpeedJumpRatio * gs) return;
        if ((gs <= kSlowKt && lastGs >= kFastKt) || (lastGs <= kSlowKt && gs >= kFastKt)) return;
        if (ac->extendCount < 1) {
            const double trackDiff = gf_trackDifference(record.track, last.track);
            const double elapsed = record.timestamp - ac->lastRecordTime;
            if (record.airborne && gs > kThinAirborneKt && trackDiff <= kThinAirborneTrackDeg &&
                elapsed <= kThinAirborneNm / (gs / 3600.0))
                return;
            if (!record.airborne && gs <= kThinGroundKt && trackDiff <= kThinGroundTrackDeg) {
                const double wait = gs > 0 ? std::min(kThinGroundNm / (gs / 3600.0), kThinGroundMaxSeconds)
                                           : kThinGroundMaxSeconds;
                if (elapsed <= wait) return;
            }
        }
    }
    if (ac->status == LiveAcStatus::buffer && lf_onParkGround(record.altitude)) return;
    if (!lf_checkRespawn(*ac, record)) return;
    ac->lastRecordTime = record.timestamp;
    try {
        decodeExisting(*ac, record.point());
    } catch (const std::exception&) {
        // Logged where it arose; the aircraft goes rather than the run.
        if (ac->status != LiveAcStatus::removingfromsim && !ac->removeWhenActive) removeAircraftFromSim(*ac);
    }
}

void lf_completeAndCreate(TrafficRecord& record) {
    const auto entry = record.registration.empty() ? std::nullopt : gf_findDbaseRegcode(record.registration);
    if (record.type.empty() && entry) record.type = entry->type;
    if (gf_isKnownType(record.type)) return lf_newLiveAc(record);
    if (!entry || entry->type.empty()) return;
    record.type = entry->type;
    lf_newLiveAc(record);
}

void lf_newLiveAc(TrafficRecord& record) {
    if (!gf_categoryEnabled(gf_getTypeCategory(record.type))) return;
    if (lf_onParkGround(record.altitude)) return;
    record.workCallsign = record.callsign;
    record.workCallsign2.clear();
    AircraftData data(record);
    data.coupledSearched = false;
    data.id = record.id;
    data.turnRate = data.baseTurnRate;
    data.maxClimbStep = gf_maxClimbStepOf(data.sizeCategory);
    data.pushSpeed = gf_pushSpeedOf(data.sizeCategory);
    liveTraffic.liveAircraft.emplace_back(record.point(), std::move(data), record.timestamp);
}

void lf_requestAcInRange() {
    const uint32_t tick = lf_tick();
    const uint32_t every = liveTraffic.landingWatch ? kInRangeLandingTicks : kInRangeTicks;
    if (tick % every == 0 && !simRequestFailed.load()) {
        const LoopStageScope stage(LoopStage::RangeRequest);
        const auto radius = static_cast<uint32_t>(rangeNm.load() * kMetersPerNauticalMile);
        if (!gf_simRequests().requestAcInRange(radius)) {
            gf_logMarked("SimConnect request ac within range fails");
            gf_onSimConnectRequestError();
        }
    }
    if (tick % kInRangeTicks == 0) {
        {
            const LoopStageScope stage(LoopStage::OwnPosition);
            gf_sendOwnPosition();
        }
        const LoopStageScope stage(LoopStage::UserPosition);
        userAircraft = gf_simRequests().requestUserAcPosition();
    }
}

void lf_handleAddingStack() {
    {
        const LoopStageScope stage(LoopStage::SimEvents);
        gf_processAddingStack();
    }
    lf_expireUnansweredRequests();
    lf_updateAllLiveAc();
    lf_releaseSimRequests();

    std::array<TrafficRecord, kIncomingPerTick> taken;
    size_t count = 0;
    const LoopStageScope incoming(LoopStage::Incoming);
    {
        std::lock_guard lock(loopMutex);
        for (; count < kIncomingPerTick && !incomingTraffic.empty(); ++count) {
            taken[count] = std::move(incomingTraffic.front());
            incomingTraffic.pop_front();
        }
    }
    // While the live-traffic application is gone, its reports would bring back
    // the aircraft that just left: they are dropped until it connects again.
    if (count > 0 && !gf_awaitingLiveTrafficClient())
        for (size_t i = 0; i < count; ++i) lf_processIncoming(taken[i]);

    if (!liveTraffic.spawnedIds.empty()) {
        const uint32_t id = liveTraffic.spawnedIds.back();
        liveTraffic.spawnedIds.pop_back();
        if (LiveAc* ac = gf_findLiveAc(id)) {
            if (ac->callsign.empty()) {
                gf_logMarked(fmt::format("{} {} objectid = 0?", "lf_handleAddingStack", gf_liveAcText(*ac)));
                ac->status = LiveAcStatus::buffer;
            } else {
                CreateAcRequest request;
                request.position = {ac->lat,
                                    ac->lon,
                                    ac->altitude,
                                    ac->pitch * kRadToDeg,
                                    ac->bank * kRadToDeg,
                                    ac->heading * kRadToDeg,
                                    ac->path.empty() || ac->path.front().airborne ? 0u : 1u,
                                    0};
                request.callsign = ac->callsign;
                request.containerTitle = ac->liveryTitle;
                request.key = ac->id;
                liveTraffic.pendingLiveCreations.push_back(std::move(request));
            }
        }
    }
    lf_requestAcInRange();
    trafficTick.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace vorn
