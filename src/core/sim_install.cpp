/*
 * Maps Prepar3D versions 5 and 6 to their registry keys, and probes both once during static
 * initialisation.
 */
#include "core/sim_install.h"

namespace vorn {

std::wstring gf_simRegistryKey(int version) {
    switch (version) {
        case 5:
            return L"SOFTWARE\\Lockheed Martin\\Prepar3D v5";
        case 6:
            return L"SOFTWARE\\Lockheed Martin\\Prepar3D v6";
        default:
            return {};
    }
}

const bool simV5Installed = gf_isSimInstalled(5);
const bool simV6Installed = gf_isSimInstalled(6);

}  // namespace vorn
