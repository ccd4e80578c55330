#include "traffic/incoming_traffic.h"

#include <chrono>
#include <mutex>

#include "core/log.h"
#include "traffic/loop_state.h"

namespace vorn {
namespace {

// One log line about a flood per minute at most.
constexpr std::chrono::seconds kFloodLogInterval{60};
// Guarded by loopMutex.
std::chrono::steady_clock::time_point gLastFloodLog{};
bool gFloodLogged = false;

}  // namespace

std::deque<TrafficRecord> incomingTraffic;
std::atomic<uint64_t> droppedIncomingCount{0};
std::atomic<uint32_t> trafficTick{0};

bool gf_queueIncoming(TrafficRecord&& record) {
    uint64_t floodDropped = 0;
    {
        std::lock_guard lock(loopMutex);
        if (!loopRunning) return false;
        record.dueTick = trafficTick.load(std::memory_order_relaxed) + kPlayDelayTicks;
        if (incomingTraffic.size() >= kMaxIncomingTraffic) {
            incomingTraffic.pop_front();
            floodDropped = droppedIncomingCount.fetch_add(1) + 1;
            const auto now = std::chrono::steady_clock::now();
            if (gFloodLogged && now - gLastFloodLog < kFloodLogInterval) floodDropped = 0;
            else {
                gFloodLogged = true;
                gLastFloodLog = now;
            }
        }
        incomingTraffic.push_back(std::move(record));
    }
    if (floodDropped != 0)
        gf_logMarkedF("incoming traffic queue full ({} reports): {} oldest dropped so far", kMaxIncomingTraffic,
                      floodDropped);
    return true;
}

}  // namespace vorn
