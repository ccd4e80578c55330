#pragma once
// The per-file tasks of a scan. A task is started only while fewer tasks run
// than the task limit allows (core/task_limit.h): the scan waits for a slot,
// counts the task in runningTasks, and the task body calls gf_workerFinished
// once on every way out. The tasks run on threads that the scan starts as it
// needs them, up to the task limit, and reuses from file to file; starting a
// thread per file costs more than many a file's parsing. A thread that ends a
// task takes the next queued one; a sleeping thread is woken only when more
// tasks are queued than threads are awake, or when the scan is about to wait
// itself. The scanning thread walks the folders and is the scan's critical
// path: waking a thread for every file (a system call each, and on a busy
// machine the woken thread often took the walk's core) made the walk about
// twice as slow. At the limit the scan sleeps until one of its tasks has
// ended before it looks for a slot. Results are taken on the scanning thread
// in the order the tasks were started: the oldest whenever more are pending
// than the limit, the rest at the end. Every started task has ended before
// the scan goes on (the destructor waits for them), so no task outlives the
// scan that started it.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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
    // Lets the threads run the tasks still queued and waits for them.
    ~ScanTasks() {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

    // Waits for a free slot, then starts the body. Throws when no thread can
    // be started for it (nothing is then pending for this body).
    template <typename Body>
    void start(Body body) {
        if (runningTasks.load() >= taskLimit.load()) {
            lf_wakeForEveryQueuedTask();
            lf_waitForATaskToEnd();
        }
        gf_waitForWorkerSlot();
        // A failure travels as its message: the exception object then ends on
        // the task's thread, never shared between the two threads.
        auto task = std::make_shared<std::packaged_task<Outcome()>>([body = std::move(body)]() mutable {
            Outcome outcome;
            try {
                outcome.result.emplace(body());
            } catch (const std::exception& error) {
                outcome.failure = error.what();
            }
            return outcome;
        });
        std::future<Outcome> future = task->get_future();
        runningTasks.fetch_add(1);
        try {
            if (threads_.size() < static_cast<size_t>(taskLimit.load())) lf_addThread();
        } catch (...) {
            if (threads_.empty()) {
                runningTasks.fetch_sub(1);
                throw;
            }
        }
        bool wake = false;
        {
            std::lock_guard lock(mutex_);
            queue_.push_back([task] { (*task)(); });
            ++unfinished_;
            wake = lf_wantsAnotherThread();
        }
        if (wake) wake_.notify_one();
        pending_.push_back(std::move(future));
        if (pending_.size() > static_cast<size_t>(taskLimit.load())) takeOldest(true);
    }

    // Takes every pending result, oldest first.
    void takeAll() {
        while (!pending_.empty()) takeOldest(false);
    }

    size_t pendingCount() const { return pending_.size(); }

private:
    void lf_addThread() {
        threads_.emplace_back([this] {
            std::unique_lock lock(mutex_);
            for (;;) {
                // A thread that ends a task takes the next queued one before
                // it sleeps, so a busy thread needs no wake-up.
                if (!queue_.empty()) {
                    std::function<void()> job = std::move(queue_.front());
                    queue_.pop_front();
                    lock.unlock();
                    job();  // a packaged task: the body's exception goes into its result
                    job = nullptr;
                    lock.lock();
                    --unfinished_;
                    if (walkWaits_) taskEnded_.notify_one();
                    continue;
                }
                if (closing_) return;
                ++sleeping_;
                wake_.wait(lock, [this] { return wakeUps_ > 0 || closing_; });
                if (wakeUps_ > 0) {
                    --wakeUps_;  // the waker counted this thread awake
                } else {
                    --sleeping_;
                }
            }
        });
    }

    // Under mutex_, after a task was queued: true when a sleeping thread is
    // to be woken for it, which is then counted awake. One is woken only when
    // more tasks are queued than threads are awake to take them, so the walk
    // wakes a thread for a backlog, not for every file, and a queued task
    // always has an awake thread that will take it.
    bool lf_wantsAnotherThread() {
        const size_t awake = threads_.size() - sleeping_;
        if (queue_.size() <= awake || sleeping_ == 0) return false;
        --sleeping_;
        ++wakeUps_;
        return true;
    }

    // Before the walk waits (for a slot or for a result): no queued task then
    // waits behind a long one while a thread sleeps.
    void lf_wakeForEveryQueuedTask() {
        size_t wakeUps = 0;
        {
            std::lock_guard lock(mutex_);
            wakeUps = std::min(sleeping_, queue_.size());
            sleeping_ -= wakeUps;
            wakeUps_ += wakeUps;
        }
        for (size_t i = 0; i < wakeUps; ++i) wake_.notify_one();
    }

    // At the limit: sleeps until one of this scan's tasks has ended, which
    // gives its slot back, so that gf_waitForWorkerSlot seldom has to wait.
    void lf_waitForATaskToEnd() {
        std::unique_lock lock(mutex_);
        const size_t unfinished = unfinished_;
        if (unfinished == 0) return;  // the slots are another scan's
        walkWaits_ = true;
        taskEnded_.wait(lock, [&] { return unfinished_ < unfinished || runningTasks.load() < taskLimit.load(); });
        walkWaits_ = false;
    }

    void takeOldest(bool inner) {
        std::future<Outcome> oldest = std::move(pending_.front());
        pending_.pop_front();
        if (oldest.wait_for(std::chrono::seconds(0)) != std::future_status::ready) lf_wakeForEveryQueuedTask();
        try {
            Outcome outcome = oldest.get();
            if (!outcome.result) throw std::runtime_error(outcome.failure);
            take_(std::move(*outcome.result));
        } catch (const std::exception& error) {
            failure_(inner, error);
        }
    }

    // What a task delivers: its result, or the message of its failure.
    struct Outcome {
        std::optional<Result> result;
        std::string failure;
    };

    Take take_;
    Failure failure_;
    std::deque<std::future<Outcome>> pending_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    size_t sleeping_ = 0;  // threads waiting for a wake-up and not yet given one
    size_t wakeUps_ = 0;   // wake-ups given and not yet taken by a waiting thread
    size_t unfinished_ = 0;  // tasks queued or running
    bool walkWaits_ = false;  // the scanning thread waits in lf_waitForATaskToEnd
    std::condition_variable taskEnded_;
    bool closing_ = false;
};

}  // namespace vorn
