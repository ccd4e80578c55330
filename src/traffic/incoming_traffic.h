#pragma once
// The queue of parsed reports from the Traffic Reader to the driver, guarded
// by loopMutex, and the driver's tick counter that dates them.
#include <atomic>
#include <cstdint>
#include <deque>

#include "aircraft/traffic_record.h"

namespace vorn {

// At most this many reports wait; a flood drops the oldest.
inline constexpr size_t kMaxIncomingTraffic = 2000;
// A report is played this many ticks (30 s) after it was queued.
inline constexpr uint32_t kPlayDelayTicks = 3000;

// Guarded by loopMutex.
extern std::deque<TrafficRecord> incomingTraffic;
// Reports dropped from the full queue since the start (any thread).
extern std::atomic<uint64_t> droppedIncomingCount;

// The driver's tick counter (10 ms per tick): written by the worker, read by
// the Traffic Reader. It wraps; compare ticks only by gf_ticksSince.
extern std::atomic<uint32_t> trafficTick;
// Ticks from `earlier` to `later`, correct across the wrap of the counter.
inline int32_t gf_ticksSince(uint32_t later, uint32_t earlier) { return static_cast<int32_t>(later - earlier); }

// Under loopMutex: when the main loop runs, dates the record and moves it to
// the back of incomingTraffic (dropping the oldest of a full queue); else
// discards it. Returns whether it was queued.
bool gf_queueIncoming(TrafficRecord&& record);

}  // namespace vorn
