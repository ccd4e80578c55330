#pragma once
// The stand-in's input files: traffic scripts (any name) and trajectory
// descriptions (*.traj), merged into one script in time order.
#include <filesystem>
#include <vector>

#include "script.h"

namespace rtstandin {

// Trajectories get report times from baseTime (Unix seconds) on.
std::vector<ScriptEntry> loadInputs(const std::vector<std::filesystem::path>& files, double baseTime);

}  // namespace rtstandin
