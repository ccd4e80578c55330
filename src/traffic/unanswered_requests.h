#pragma once
// Creations and removals the simulator does not answer. Each request is timed
// from the tick the driver hands it to the SimClient thread; an aircraft stops
// waiting for an answer that has not come within kSimAnswerTicks: a creation
// is withdrawn (the record goes; an object that appears for it later is
// removed as nobody's), a removal counts as done (a livery respawn is created
// again, any other record goes).
#include <chrono>
#include <cstdint>

#include "simlink/sim_queues.h"

namespace vorn {

// 30 s. The simulator adds an object within a few frames and the next report
// of the aircraft in range (every second) matches it; loading a model from a
// slow disk adds some seconds. An answer not there by then is not coming (an
// object created beyond the range, which shrank meanwhile, is never matched),
// and the aircraft would stay out of the picture for good.
inline constexpr uint32_t kSimAnswerTicks = 3000;
inline constexpr std::chrono::milliseconds kTrafficTickDuration{10};
// The SimClient thread keeps a creation it sent longer than the traffic side
// waits for it: an object that comes after all is still matched to its key
// and removed.
static_assert(kTrafficTickDuration * kSimAnswerTicks < kPendingCreateTimeout);

// The driver handed the creation of the aircraft with this key (live id or
// static number) to the SimClient thread.
void gf_noteCreationSent(uint32_t key);
// The driver handed the removal of this object to the SimClient thread.
void gf_noteRemovalSent(uint32_t objectId);
// Ends every wait older than kSimAnswerTicks (once per tick).
void lf_expireUnansweredRequests();

}  // namespace vorn
