#pragma once
// The handler of every message the simulator sends, run on the SimClient
// thread by SimConnect_CallDispatch. It keeps the user aircraft's data, title,
// model and stand, watches the simulation state and new flights, runs the
// frame handler once per frame, and hands what live traffic must act on to
// the worker as SimObjectEvent records.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/geometry.h"

namespace vorn {

// The dispatch callback; a null message is ignored. Malformed messages are
// logged and dropped. Throws UserErrorException for what the user must fix.
void lf_dispatchProc(const std::byte* message, uint32_t size, void* context);

// The stand the user aircraft stands on becomes the reserved stand of the
// park airport (on FlightLoaded, the file event and the thread's end).
void lf_rememberUserStand();

// --- SimClient thread only ---------------------------------------------------------
// The simulator's major version of this run (5 or 6).
extern uint32_t simMajorVersion;
// Aircraft reported by ObjectAdded, above the user's id, not yet seen in range.
extern std::vector<uint32_t> addedObjectIds;
// The simulator said QUIT; the SimClient thread ends the run.
extern bool simQuitReceived;

// Back to the start of a run (after the SimClient thread has ended).
void gf_resetSimDispatch();

}  // namespace vorn
