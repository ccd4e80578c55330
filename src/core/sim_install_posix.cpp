#include "core/sim_install.h"

namespace vorn {

// The portable build has no registry: no simulator is installed.
bool gf_isSimInstalled(int) noexcept { return false; }
std::filesystem::path gf_readSimSetupPath(int) noexcept { return {}; }

}  // namespace vorn
