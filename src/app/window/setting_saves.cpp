#include "app/window/setting_saves.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "core/log.h"

namespace vorn {

namespace {

class SettingSaver {
public:
    ~SettingSaver() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    void hand(std::function<void()> save) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(save));
            if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        }
        wake_.notify_all();
    }

    void waitUntilWritten() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return queue_.empty() && !writing_; });
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping, nothing left
            std::function<void()> save = std::move(queue_.front());
            queue_.pop_front();
            writing_ = true;
            lock.unlock();
            try {
                save();
            } catch (const std::exception& e) {
                gf_logMarked(fmt::format("Saving a setting failed: {}", e.what()));
            }
            lock.lock();
            writing_ = false;
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<std::function<void()>> queue_;  // guarded by mutex_
    bool writing_ = false;                     // guarded by mutex_
    bool stopping_ = false;                    // guarded by mutex_
    std::thread thread_;
};

SettingSaver& lf_saver() {
    static SettingSaver saver;
    return saver;
}

}  // namespace

void gf_saveSetting(const BoolParameter& setting) {
    lf_saver().hand([&setting] { setting.save(); });
}

void gf_saveSetting(const IntParameter& setting) {
    lf_saver().hand([&setting] { setting.save(); });
}

void gf_saveSetting(const StringParameter& setting) {
    lf_saver().hand([&setting] { setting.save(); });
}

void gf_setSetting(StringParameter& setting, std::string value) {
    setting.assign(std::move(value));
    gf_saveSetting(setting);
}

void gf_waitForSettingSaves() { lf_saver().waitUntilWritten(); }

}  // namespace vorn
