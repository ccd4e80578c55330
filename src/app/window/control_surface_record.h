#pragma once
// Portable build only: the state of the (absent) option controls.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vorn {

struct ControlState {
    bool checked = false;
    bool enabled = true;
    std::wstring text;
    std::vector<std::wstring> entries;
    std::optional<size_t> selection;
};

struct ControlSurfaceRecord {
    std::mutex mutex;
    std::map<uint16_t, ControlState> controls;  // made on first use for every laid-out id
    std::set<uint16_t> missing;                 // ids that behave as if no control existed
    std::optional<bool> topmost;

    // Back to no state at all (every control made afresh).
    void reset() {
        std::lock_guard lock(mutex);
        controls.clear();
        missing.clear();
        topmost.reset();
    }
};

ControlSurfaceRecord& gf_controlSurfaceRecord();

}  // namespace vorn
