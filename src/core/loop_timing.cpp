#include "core/loop_timing.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fmt/format.h>

namespace vorn {
namespace {

using std::chrono::duration_cast;
using Milliseconds = std::chrono::duration<double, std::milli>;

// Stages named in a line of the log, the largest first.
constexpr size_t kStagesShown = 3;
// A period longer than a day is taken as a day.
constexpr std::chrono::seconds kLongestLoopTimingPeriod{86'400};

thread_local LoopTiming* tMeasuring = nullptr;

constexpr std::array<std::string_view, static_cast<size_t>(LoopStage::Count)> kStageNames{
    "loop",          "sim events",    "aircraft update", "position hand-over", "sim requests",
    "sim queue lock", "incoming",     "range request",   "own position line",  "user position",
    "one-second work", "paused polls", "log write"};

double lf_ms(LoopTiming::duration d) { return duration_cast<Milliseconds>(d).count(); }

// "aircraft update 3.1 ms, log write 0.2 ms": the largest non-zero stages.
std::string lf_stagesText(const LoopTiming::Stages& stages) {
    std::vector<size_t> order;
    for (size_t i = 0; i < stages.size(); ++i)
        if (stages[i].count() > 0) order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return stages[a] > stages[b]; });
    std::string text;
    for (size_t k = 0; k < order.size() && k < kStagesShown; ++k) {
        if (!text.empty()) text += ", ";
        text += fmt::format("{} {:.1f} ms", kStageNames[order[k]], lf_ms(stages[order[k]]));
    }
    return text.empty() ? std::string("nothing") : text;
}

}  // namespace

std::string_view gf_loopStageName(LoopStage stage) { return kStageNames.at(static_cast<size_t>(stage)); }

std::optional<std::chrono::seconds> gf_loopTimingPeriodFromEnvironment() {
    const char* value = std::getenv(kLoopTimingVariable);
    if (!value || !*value) return std::nullopt;
    int64_t seconds = 0;
    const char* end = value + std::strlen(value);
    const auto [last, error] = std::from_chars(value, end, seconds);
    if (error != std::errc{} || last != end || seconds < 1) return std::nullopt;
    if (seconds == 1) return kDefaultLoopTimingPeriod;
    return std::min(std::chrono::seconds(seconds), kLongestLoopTimingPeriod);
}

LoopTiming::LoopTiming(std::chrono::seconds period, std::function<time_point()> now)
    : period_(period), now_(std::move(now)) {}

LoopTiming::~LoopTiming() { detach(); }

void LoopTiming::attach() { tMeasuring = this; }

void LoopTiming::detach() {
    if (tMeasuring == this) tMeasuring = nullptr;
}

void LoopTiming::charge(time_point now) {
    wake_[static_cast<size_t>(current_)] += now - mark_;
    mark_ = now;
}

LoopStage LoopTiming::enter(LoopStage stage) {
    charge(now_());
    const LoopStage previous = current_;
    current_ = stage;
    return previous;
}

void LoopTiming::leave(LoopStage previous) {
    charge(now_());
    current_ = previous;
}

void LoopTiming::beginWake(time_point due) {
    const time_point now = now_();
    if (!started_) {
        started_ = true;
        periodStart_ = now;
    }
    wakeStart_ = now;
    wakeLate_ = std::max(now - due, duration::zero());
    mark_ = now;
    current_ = LoopStage::Other;
    wake_ = {};
}

std::optional<std::string> LoopTiming::endWake(int32_t ticks, uint64_t forgiven) {
    const time_point now = now_();
    charge(now);
    const duration length = now - wakeStart_;
    ++wakes_;
    ticks_ += static_cast<uint64_t>(std::max(ticks, 0));
    forgiven_ += forgiven;
    mostTicks_ = std::max(mostTicks_, ticks);
    busy_ += length;
    for (size_t i = 0; i < total_.size(); ++i) total_[i] += wake_[i];
    if (length > longestWake_) {
        longestWake_ = length;
        longestWakeStages_ = wake_;
    }
    latestWake_ = std::max(latestWake_, wakeLate_);
    if (now - periodStart_ < period_) return std::nullopt;
    std::string line = report(now);
    periodStart_ = now;
    wakes_ = ticks_ = forgiven_ = 0;
    mostTicks_ = 0;
    busy_ = longestWake_ = latestWake_ = duration::zero();
    total_ = longestWakeStages_ = {};
    return line;
}

std::string LoopTiming::report(time_point now) {
    const double seconds = duration_cast<std::chrono::duration<double>>(now - periodStart_).count();
    return fmt::format(
        "Loop timing {:.1f} s: {} wakes ({:.1f}/s), {} ticks ({:.1f}/s), {} given up, at most {} in a wake; "
        "busy {:.1f} ms ({}); longest wake {:.1f} ms ({}); latest wake {:.1f} ms after its time",
        seconds, wakes_, wakes_ / seconds, ticks_, ticks_ / seconds, forgiven_, mostTicks_, lf_ms(busy_),
        lf_stagesText(total_), lf_ms(longestWake_), lf_stagesText(longestWakeStages_), lf_ms(latestWake_));
}

LoopStageScope::LoopStageScope(LoopStage stage) : timing_(tMeasuring) {
    if (timing_) previous_ = timing_->enter(stage);
}

LoopStageScope::~LoopStageScope() {
    if (timing_) timing_->leave(previous_);
}

}  // namespace vorn
