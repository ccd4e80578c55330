#pragma once
// The live and static aircraft records, the containers of a run and the
// low-level operations on them: removal from the simulator, the parked
// configuration, flaps and throttle, the per-id rate limit.
#include <cmath>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "aircraft/aircraft_data.h"
#include "core/geometry.h"
#include "simlink/sim_queues.h"

namespace vorn {

// Ids above this are live aircraft (the report's number); static ones count up to it.
inline constexpr uint32_t kLastStaticId = 10000;

// What live and static aircraft share after their aircraft data.
struct SimAircraft : AircraftData {
    SimAircraft() = default;
    explicit SimAircraft(AircraftData&& data) : AircraftData(std::move(data)) {}

    uint32_t objectId = 0;  // 0 while no simulator object exists
    double standLat = 0.0, standLon = 0.0;  // degrees
    double standHeading = 0.0;              // radians
    uint64_t parkedSlot = 0;                // packed weekday and half hour
    uint32_t standId = 0;                   // 0 = none
    LiveAcStatus status = LiveAcStatus::buffer;
    uint32_t throttleIndex = 5;  // 5 = none sent yet
    uint32_t flapsIndex = 4;
    bool standCargo = false;
    bool removeWhenActive = false;  // removal asked for after the creation request went out
    bool eraseNow = false;          // erase at the end of this tick (no object exists)
    bool eraseWithdrawn = false;    // its queued creation request was withdrawn
    // The tick its creation or removal went to the simulator; none while no
    // answer is awaited.
    std::optional<uint32_t> simRequestTick;

    bool isLive() const { return id > kLastStaticId; }
};

struct LiveAc : SimAircraft {
    LiveAc(const PathPoint& first, AircraftData&& data, double recordTime);

    double lat = 0.0, lon = 0.0;  // degrees, the position sent
    double pitch = 0.0, bank = 0.0, heading = 0.0;  // radians
    double altitude = 0.0;        // feet
    double verticalSpeed = 0.0;   // feet per second
    double trueAirspeed = 0.0;    // knots
    std::deque<PathPoint> path;
    double lastRecordTime = 0.0;  // seconds
    double lastCheckLat = 0.0, lastCheckLon = 0.0;
    int64_t parkedSince = 0;
    int32_t extendCount = 0;
    uint32_t holdingSinceTick = 0;
    LiveAcPhase phase = LiveAcPhase::birth;
    LiveAcPhase previousPhase = LiveAcPhase::birth;
    bool keepParked = false, onGround = false, hasFlightPlan = false, avoidingUser = false, holding = false;
    double latStep = 0.0, lonStep = 0.0;
    double pitchStep = 0.0, bankStep = 0.0, headingStep = 0.0;
    double altitudeStep = 0.0;
    double reportedVerticalSpeed = 0.0, reportedTrueAirspeed = 0.0;
    GroundCurve curve;
    double curveT = 0.0, curveTStep = 0.0, curveTurnDeg = 0.0;
    PathPoint savedTurnPoint;
    double lastParkTryLat = 0.0, lastParkTryLon = 0.0;
    int32_t maxAdvanceTicks = 1000, maxDelayTicks = 1000;
    int32_t takeOffCountdown = 1;
    int32_t pushBackStep = 0;
    uint32_t standSettleCount = 0;
    double bearingToNext = 0.0;
    double heightAboveGround = 2500.0;  // feet
    double flareHeight = 0.0;
    double runwayHeading = 0.0;
    double pushBackEndDistance = 0.0, firstStandDistance = 0.0, lastStandDistance = 0.0;
    double headingErrorDeg = 0.0;
    std::optional<double> respawnHeading;
    bool pushTurnOtherSide = false, pushTurnDecided = false;
    std::optional<double> touchdownElevation;
    uint32_t flareStage = 0;
    bool landing = false, landedHere = false, towed = false, climbOutDone = false, takeOffRoll = false,
         highLightsSet = false, lowLightsSet = false, derotating = false, landingRoll = false, atStand = false,
         turningToNext = false;
    // Touched down where its ground reports are not mirrored: takes no more
    // reports, rolls out on made-up points and leaves.
    bool leavesAfterRollOut = false;

    // Writes a new phase, keeping the old one; the same phase changes nothing.
    void setPhase(LiveAcPhase p);
};

struct StaticAc : SimAircraft {
    StaticAc(AircraftData&& data, uint32_t standId, double standLat, double standLon, double standHeading,
             bool standCargo);
};

// The containers of a run (worker thread).
struct LiveTraffic {
    std::vector<LiveAc> liveAircraft;
    std::vector<StaticAc> staticAircraft;
    std::vector<uint32_t> spawnedIds;
    std::deque<CreateAcRequest> pendingLiveCreations;
    std::deque<CreateAcRequest> pendingStaticCreations;
    std::deque<uint32_t> removalIds;
    std::vector<SimObjectEvent> appearedObjects;  // `reserved` counts the activation steps
    std::vector<std::string> ghostCallsigns;
    std::deque<uint32_t> duplicateCheckIds;
    struct IdSlot {
        uint32_t id;
        uint32_t slot;
    };
    std::vector<IdSlot> idSlots;
    bool landingWatch = false;
};
extern LiveTraffic liveTraffic;

LiveAc* gf_findLiveAc(uint32_t id);
LiveAc* gf_findLiveAcByObject(uint32_t objectId);
StaticAc* gf_findStaticAc(uint32_t id);
StaticAc* gf_findStaticAcByObject(uint32_t objectId);

// Starts the removal of a live or static aircraft from the simulator.
void removeAircraftFromSim(SimAircraft& aircraft);
// A live aircraft leaves its stand: the stand's occupied mark is cleared.
void gf_releaseStandMark(const SimAircraft& aircraft);
// Aircraft of the size category may be mirrored: Light needs LIGHT_AIRCRAFT,
// HighPerf HIGH_PERF_AIRCRAFT and Rotorcraft HELICOPTERS; the others always may.
bool gf_categoryEnabled(SizeCategory category);
void setParkedConfiguration(SimAircraft& aircraft);
void gf_setFlaps(SimAircraft& aircraft, uint32_t index);
void gf_setThrottle(SimAircraft& aircraft, uint32_t index);
// Drops every queued creation request of that aircraft (by its key); true
// when one was dropped. Never by callsign: two aircraft may share one.
bool gf_removePendingByKey(std::deque<CreateAcRequest>& queue, uint32_t key);
// Per-id rate limit on the 48-slot half-hour clock.
bool lf_rateLimitById(uint32_t id, uint32_t slot, bool force);

}  // namespace vorn
