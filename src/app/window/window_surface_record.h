#pragma once
// Portable build only: what the code asked of the (absent) main window.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace vorn {

struct WindowSurfaceRecord {
    std::array<std::atomic<int>, 6> invalidations{};
    std::mutex mutex;
    std::vector<uint32_t> posted;
};

WindowSurfaceRecord& gf_windowSurfaceRecord();

}  // namespace vorn
