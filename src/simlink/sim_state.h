#pragma once
// What the SimClient thread learns of the simulator and shares with the
// worker: the running and failure flags, the user aircraft's latest data and
// the frame rate and zulu time.
#include <atomic>
#include <cstdint>

#include "simlink/simconnect/recv_messages.h"
#include "simlink/simconnect/sim_types.h"

namespace vorn {

// The user aircraft's block of data definition 403 (96 bytes on the wire).
struct UserAircraftData {
    double latitude = 0;        // degrees
    double longitude = 0;       // degrees
    double pitch = 0;           // radians
    double bank = 0;            // radians
    double heading = 0;         // radians, true
    double altitude = 0;        // feet
    double altAboveGround = 0;  // feet
    double groundSpeed = 0;     // knots
    int64_t zuluTime = 0;       // seconds of the day
    int64_t zuluDayOfYear = 0;
    int64_t zuluYear = 0;
    int64_t lightStates = 0;    // mask

    static constexpr size_t kWireSize = 96;
    // Nothing unless the block holds all 96 bytes.
    static bool read(RecvBytes data, UserAircraftData& out);
    // The position is known: |latitude| or |longitude| above 0.0001 degrees.
    bool positionKnown() const;
};

// A position counts as known when |latitude| or |longitude| is above 0.0001 degrees.
bool gf_positionKnown(double latitude, double longitude);

// The simulation runs ("Sim" 1); cleared by "Sim" 0, QUIT and a lost link.
extern std::atomic<bool> simRunning;
// A SimConnect request failed in this run; every frame then drops the queues.
extern std::atomic<bool> simRequestFailed;
// The latest reply to request 109: written on the SimClient thread under
// simQueueMutex, read by the worker through gf_requestUserAcPosition.
extern UserAircraftData latestUserData;
// The worker's copy of it (worker thread only).
extern UserAircraftData userAircraft;
// Set by the once-per-second reply while the user position is known.
extern std::atomic<bool> userOnGround;
extern std::atomic<bool> userDataValid;
// Frames per second, sampled every 30th frame.
extern std::atomic<float> simFrameRate;
// The simulator's zulu time as seconds since 1970 (professional edition only).
extern std::atomic<int64_t> simZuluTime;
// Set by the once-per-second reply; the main loop's one-second work clears it.
extern std::atomic<bool> oneSecondTick;
// The user aircraft's object id; other objects at or below it are never ours.
extern std::atomic<uint32_t> userObjectId;
// The user aircraft's half wing span (nautical miles; NaN while unknown) and
// its size category, from its model.
extern std::atomic<double> userHalfWingspan;
extern std::atomic<uint32_t> userCategory;
// The one SimConnect connection; null until an open succeeds.
extern std::atomic<SimHandle> simConnectHandle;
// The OPEN message was accepted; cleared when the SimClient thread ends.
extern std::atomic<bool> simConnected;

}  // namespace vorn
