#pragma once
// The simulator's major version as text.
#include <string>

namespace vorn {

// "5" or "6": from SIM_INSTALL_PATH ("v5"/"V5" first, then "v6"/"V6"), else
// P3D_VERSION. Throws UserErrorException 77 when neither tells it.
std::string gf_getSimVersion();

}  // namespace vorn
