#include "app/sim_detection.h"

#include <fmt/format.h>

#include "core/log.h"
#include "core/panel/status_line.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/sim_install.h"

namespace vorn {

namespace {

constexpr const char* kNoInstallPathText = "No P3D install path detected, type full Install Path above, and press Enter";
constexpr const char* kSeveralSimulatorsText =
    "More than one P3D version detected, type full Install Path to wanted version above and press Enter";

bool lf_anyFolderSettingSet() {
    for (const auto* folders : {&lfolder, &afolder})
        for (const StringParameter& folder : *folders)
            if (!folder.value().empty()) return true;
    return false;
}

[[noreturn]] void lf_throwNoInstallPath() {
    ALL_INSTALL_PATH.assign({});
    ALL_INSTALL_PATH.refresh();
    throw InstallPathError(kUserErrorNoInstallPath, kNoInstallPathText);
}

}  // namespace

SimInstallation gf_installedSimulators() {
    return SimInstallation{simV5Installed, simV6Installed, [](int version) { return gf_readSimSetupPath(version); }};
}

void lf_detectSimulator(const SimInstallation& installation) {
    const int both = 6 + 5;
    const int found = (installation.v6Installed ? 6 : 0) + (installation.v5Installed ? 5 : 0);
    if (found == both) throw InstallPathError(kUserErrorSeveralSimulators, kSeveralSimulatorsText);
    if (found == 0) {
        gf_setStatusLine("P3D not detected?", true);
        if (lf_anyFolderSettingSet()) return;
        lf_throwNoInstallPath();
    }
    gf_logLine(fmt::format("P3Dv{}detected", found));
    const std::filesystem::path folder = installation.setupPath ? installation.setupPath(found) : std::filesystem::path();
    if (folder.empty()) lf_throwNoInstallPath();
    const std::string text = gf_pathToUtf8(folder);
    ALL_INSTALL_PATH.assign(text);
    ALL_INSTALL_PATH.refresh();
    SIM_INSTALL_PATH.assign(text);
    SIM_INSTALL_PATH.save();
}

}  // namespace vorn
