#pragma once
// The loop timing log: a measuring mode that counts the main loop's wakes and
// ticks and tells where its time goes. The worker measures; the parts of a
// tick mark themselves with a LoopStageScope, which costs one test of a
// thread-local pointer while nothing measures. Turned on by the environment
// variable CORVANE_LOOP_TIMING (seconds between two lines of the log, 1 for
// the default minute); off without it.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// What a wake's time is spent on. Times are exclusive: a stage inside another
// (a lock wait inside a request) is not counted in the outer one.
enum class LoopStage : uint8_t {
    Other,             // the loop itself and anything unmarked
    SimEvents,         // the simulator's reports about objects
    AircraftUpdate,    // moving every live aircraft
    PositionHandOver,  // the positions of the tick to the SimClient thread
    SimRequests,       // removals and creations released to the SimClient
    SimQueueLock,      // waiting for the simulator queue's lock
    Incoming,          // new traffic reports
    RangeRequest,      // asking the simulator for the aircraft in range
    OwnPosition,       // the user position line on the TCP link
    UserPosition,      // asking the simulator for the user aircraft
    OneSecond,         // the work of each second and the counted seconds
    Paused,            // the polls of a paused simulation
    LogWrite,          // writing a line of Log.txt
    Count
};

std::string_view gf_loopStageName(LoopStage stage);

inline constexpr std::chrono::seconds kDefaultLoopTimingPeriod{60};
inline constexpr const char* kLoopTimingVariable = "CORVANE_LOOP_TIMING";

// The period of the loop timing log from the environment; nothing when off.
std::optional<std::chrono::seconds> gf_loopTimingPeriodFromEnvironment();

class LoopTiming {
public:
    using Clock = std::chrono::steady_clock;
    using time_point = Clock::time_point;
    using duration = Clock::duration;
    using Stages = std::array<duration, static_cast<size_t>(LoopStage::Count)>;

    LoopTiming(std::chrono::seconds period, std::function<time_point()> now);
    LoopTiming(const LoopTiming&) = delete;
    LoopTiming& operator=(const LoopTiming&) = delete;
    // Stops measuring on this thread when it was the one measuring.
    ~LoopTiming();

    // On the measuring thread: this object receives the stage scopes.
    void attach();
    void detach();

    // A wake that was due at `due` (its sleep's deadline) begins now.
    void beginWake(time_point due);
    // The wake ends having run `ticks` driver ticks; `forgiven` ticks of a
    // backlog were given up since the previous wake. Returns the log line
    // when the period is over.
    std::optional<std::string> endWake(int32_t ticks, uint64_t forgiven);

    // Used by LoopStageScope: the previous stage comes back on leave.
    LoopStage enter(LoopStage stage);
    void leave(LoopStage previous);

private:
    void charge(time_point now);
    std::string report(time_point now);

    std::chrono::seconds period_;
    std::function<time_point()> now_;
    time_point periodStart_{};
    bool started_ = false;

    LoopStage current_ = LoopStage::Other;
    time_point mark_{};
    time_point wakeStart_{};
    duration wakeLate_{};
    Stages wake_{};

    uint64_t wakes_ = 0;
    uint64_t ticks_ = 0;
    uint64_t forgiven_ = 0;
    int32_t mostTicks_ = 0;
    duration busy_{};
    Stages total_{};
    duration longestWake_{};
    Stages longestWakeStages_{};
    duration latestWake_{};
};

// Charges the time of its scope to a stage of the wake being measured on
// this thread; nothing when no wake is measured.
class LoopStageScope {
public:
    explicit LoopStageScope(LoopStage stage);
    LoopStageScope(const LoopStageScope&) = delete;
    LoopStageScope& operator=(const LoopStageScope&) = delete;
    ~LoopStageScope();

private:
    LoopTiming* timing_;
    LoopStage previous_ = LoopStage::Other;
};

}  // namespace vorn
