#pragma once
// A small value written on one thread and read on another: every read gets a
// whole copy of the last written value.
#include <mutex>

namespace vorn {

template <typename T>
class Snapshot {
public:
    Snapshot() = default;
    explicit Snapshot(T value) : value_(std::move(value)) {}
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    Snapshot& operator=(const T& value) {
        store(value);
        return *this;
    }
    void store(const T& value) {
        std::lock_guard lock(mutex_);
        value_ = value;
    }
    T load() const {
        std::lock_guard lock(mutex_);
        return value_;
    }

private:
    mutable std::mutex mutex_;
    T value_{};
};

}  // namespace vorn
