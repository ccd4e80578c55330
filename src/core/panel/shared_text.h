#pragma once
// A text that one thread writes and others read: always read and written whole,
// as a copy, under its own mutex.
#include <mutex>
#include <string>
#include <string_view>

namespace vorn {

class SharedText {
public:
    std::string get() const {
        std::lock_guard lock(mutex_);
        return text_;
    }
    void set(std::string_view text) {
        std::lock_guard lock(mutex_);
        text_.assign(text);
    }
    void clear() { set({}); }
    bool empty() const {
        std::lock_guard lock(mutex_);
        return text_.empty();
    }

private:
    mutable std::mutex mutex_;
    std::string text_;
};

}  // namespace vorn
