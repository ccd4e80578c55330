#pragma once
// The per-file tasks of a scan. Each task runs on a new detached thread of its
// own, started only while fewer tasks run than the task limit allows
// (core/task_limit.h). Results are taken on the scanning thread in the order
// the tasks were started: the oldest whenever more are pending than the limit,
// the rest at the end. Every started task is taken (or at least waited for)
// before the scan goes on, so no task outlives the scan that started it.
//
// A task body must call gf_workerFinished once on every way out; a body
// exception reaches the scanning thread when its result is taken.
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <string_view>
#include <thread>
#include <utility>

#include "core/task_limit.h"

namespace vorn {

template <typename Result>
class ScanTasks {
public:
    // Receives each result on the scanning thread, in start order.
    using Take = std::function<void(Result&&)>;
    // A task ended with an exception: whether it was taken while more tasks
    // were being started (inner) or at the end (outer), and the exception.
    using Failure = std::function<void(bool inner, const std::exception& error)>;

    ScanTasks(Take take, Failure failure) : take_(std::move(take)), failure_(std::move(failure)) {}
    ScanTasks(const ScanTasks&) = delete;
    ScanTasks& operator=(const ScanTasks&) = delete;
    // Waits for the tasks that were never taken (an exception left the scan).
    ~ScanTasks() {
        for (std::future<Result>& pending : pending_)
            if (pending.valid()) pending.wait();
    }

    // Waits for a free slot, then starts the body. Throws when no thread can
    // be started (nothing is then pending for this body).
    template <typename Body>
    void start(Body body) {
        gf_waitForWorkerSlot();
        std::promise<Result> promise;
        std::future<Result> future = promise.get_future();
        runningTasks.fetch_add(1);
        try {
            std::thread([promise = std::move(promise), body = std::move(body)]() mutable {
                try {
                    promise.set_value(body());
                } catch (...) {
                    promise.set_exception(std::current_exception());
                }
            }).detach();
        } catch (...) {
            runningTasks.fetch_sub(1);
            throw;
        }
        pending_.push_back(std::move(future));
        if (pending_.size() > static_cast<size_t>(taskLimit.load())) takeOldest(true);
    }

    // Takes every pending result, oldest first.
    void takeAll() {
        while (!pending_.empty()) takeOldest(false);
    }

    size_t pendingCount() const { return pending_.size(); }

private:
    void takeOldest(bool inner) {
        std::future<Result> oldest = std::move(pending_.front());
        pending_.pop_front();
        try {
            take_(oldest.get());
        } catch (const std::exception& error) {
            failure_(inner, error);
        }
    }

    Take take_;
    Failure failure_;
    std::deque<std::future<Result>> pending_;
};

}  // namespace vorn
