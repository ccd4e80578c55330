#include "inputs.h"

#include "trajectory.h"

namespace rtstandin {

std::vector<ScriptEntry> loadInputs(const std::vector<std::filesystem::path>& files, double baseTime) {
    std::vector<std::vector<ScriptEntry>> scripts;
    for (const auto& file : files) {
        if (file.extension() == ".traj") scripts.push_back(generateTraffic(readTrajectoryFile(file), baseTime));
        else scripts.push_back(readScriptFile(file));
    }
    return mergeScripts(scripts);
}

}  // namespace rtstandin
