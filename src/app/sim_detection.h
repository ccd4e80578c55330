#pragma once
// Finding the simulator's install folder when none is set: from the registry
// entries of Prepar3D v5 and v6.
#include <cstdint>
#include <filesystem>
#include <functional>

#include "core/user_error.h"
#include "core/user_errors.h"

namespace vorn {

// What the registry tells about the installed simulators.
struct SimInstallation {
    bool v5Installed = false;
    bool v6Installed = false;
    // The install folder of a version; empty when unknown.
    std::function<std::filesystem::path(int version)> setupPath;
};

// As found at program start (the registry is read once, before the run).
SimInstallation gf_installedSimulators();

// No usable install path: the user has to type one into the install-path box.
class InstallPathError : public UserErrorException {
public:
    using UserErrorException::UserErrorException;
};

// Sets ALL_INSTALL_PATH and SIM_INSTALL_PATH (saved) from the one installed
// simulator. Throws InstallPathError 153 when both versions are installed, and
// 151 when none is and no livery or airport folder is set, or when the
// installed one has no install folder.
void lf_detectSimulator(const SimInstallation& installation);

}  // namespace vorn
