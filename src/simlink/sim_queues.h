#pragma once
// The exchange between the worker and the SimClient thread. The worker queues
// client events, its other requests about AI objects (queued_requests.h),
// creations, removals and positions under simQueueMutex; the SimClient thread
// takes them on the next frame on which it gets the mutex without waiting,
// and sends them after releasing it, so the worker never waits for a write to
// the simulator's link. Client events and requests about AI objects go out in
// the order they were queued, removals after them. What the simulator reports about AI objects comes back as
// SimObjectEvent records in a list under a mutex of its own.
//
// Lock order: simObjectEventMutex, then simQueueMutex, then the client
// library's own lock. The worker drains the event list with
// gf_takeSimObjectEvents, which swaps it out, so that it never needs to hold
// both mutexes.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "simlink/sim_state.h"
#include "simlink/simconnect/sim_types.h"

namespace vorn {

struct ClientEventRequest {
    uint32_t objectId = 0;
    uint32_t eventId = 0;  // 207..223
    uint32_t value = 0;
};

struct CreateAcRequest {
    SimInitPosition position;
    std::string callsign;            // sent as the tail number
    std::string containerTitle;      // the livery's title (a copy: the tables may be rebuilt meanwhile)
    uint32_t key = 0;                // 1..10000 static aircraft, above: live aircraft id
};

struct PendingCreate {
    uint32_t sendId = 0;  // packet id of the creation request
    uint32_t key = 0;
    std::string callsign;
    std::chrono::steady_clock::time_point sentAt;
};

// Eight f64 in the order of data definition 402 (one 64-byte block), then the object.
struct AiPositionSet {
    double latitude = 0;       // degrees
    double longitude = 0;      // degrees
    double pitch = 0;          // radians
    double bank = 0;           // radians
    double heading = 0;        // radians, true
    double altitude = 0;       // feet
    double verticalSpeed = 0;  // feet per second
    double trueAirspeed = 0;   // knots
    uint32_t objectId = 0;
};
inline constexpr uint32_t kAiPositionBlockSize = 64;

enum class SimObjectEventKind : uint32_t {
    OwnLiveAppeared = 0,
    OwnStaticAppeared = 1,
    Removed = 2,
    OtherNearGround = 3,
    StaticData = 4,
    CreateFailed = 6,
};

struct SimObjectEvent {
    uint32_t objectId = 0;
    uint32_t key = 0;
    uint32_t reserved = 0;  // always 0
    SimObjectEventKind kind = SimObjectEventKind::Removed;
    double a = 0;
    double b = 0;
};

// --- guarded by simQueueMutex ---------------------------------------------------
extern std::mutex simQueueMutex;
extern std::vector<ClientEventRequest> clientEventQueue;
extern std::vector<CreateAcRequest> createQueue;
extern std::vector<uint32_t> removeQueue;
// Live traffic appends to *positionFillBuffer and swaps the two pointers under
// the mutex; the frame handler sends *positionSendBuffer.
extern std::vector<AiPositionSet>* positionFillBuffer;
extern std::vector<AiPositionSet>* positionSendBuffer;

// --- guarded by simObjectEventMutex ---------------------------------------------
extern std::mutex simObjectEventMutex;
extern std::vector<SimObjectEvent> simObjectEvents;

// --- SimClient thread only -------------------------------------------------------
extern std::vector<PendingCreate> pendingCreates;
// A creation the simulator never answers leaves the list after this.
inline constexpr std::chrono::seconds kPendingCreateTimeout{120};
// A frame sends no positions while more than this many bytes wait for the
// simulator to take them (some 650 position packets, two frames of 300
// aircraft).
inline constexpr size_t kPositionBacklogLimitBytes = 64 * 1024;

// simQueueMutex taken (blocking) by the worker; the wait counts as
// LoopStage::SimQueueLock in the loop timing log.
std::unique_lock<std::mutex> gf_lockSimQueue();

// Queue functions (worker): lock simQueueMutex and append.
void gf_queueClientEvent(const ClientEventRequest& request);
// Nav, beacon, landing, taxi, strobes, logo, cabin: values in that order.
void gf_queueLights(uint32_t objectId, const uint32_t values[7]);
void gf_queueCabinLights(uint32_t objectId, uint32_t value);
void gf_queueCreateAc(const CreateAcRequest& request);

// Asks for the user aircraft's position (reply later) and returns the copy of
// the latest one.
UserAircraftData gf_requestUserAcPosition();
void gf_requestUserAcTitleAndModel();
// A request failed: status line, the failure flag, and a restart with
// "SIMCONNECT ERROR" after 9 seconds when no other cause came first.
void gf_onSimConnectRequestError();

// Appends one event (SimClient thread).
void gf_pushSimObjectEvent(const SimObjectEvent& event);
// Takes every event so far, in order (worker); the list is empty afterwards.
std::vector<SimObjectEvent> gf_takeSimObjectEvents();

// The frame handler and one creation (SimClient thread).
void lf_onFrame();
void lf_createAcInSim(const CreateAcRequest& request);
// Drops pending creations older than the time-out (SimClient thread).
void lf_expirePendingCreates(std::chrono::steady_clock::time_point now);

// Reserves room in the buffers, queues and lists; clears simRequestFailed.
void gf_reserveSimQueues();
// Empties every queue and list and puts the position buffers back in their roles.
void gf_resetSimQueues();

}  // namespace vorn
