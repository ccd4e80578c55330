#pragma once
// Whether the live-traffic application RealTraffic is installed on this
// computer: its RealTraffic.jar in AppData\InsideSystems.
#include <atomic>
#include <filesystem>

namespace vorn {

// Set by every start-up; true until the first one has looked.
extern std::atomic<bool> realTrafficDetected;

// Whether <appData>\InsideSystems\RealTraffic.jar exists; false for an empty
// AppData path. Throws std::filesystem::filesystem_error ("exists") when the
// file system cannot tell.
bool gf_isRealTrafficInstalled(const std::filesystem::path& appData);

}  // namespace vorn
