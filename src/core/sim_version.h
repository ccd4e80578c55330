#pragma once
// The simulator's major version as text.
#include <cstddef>
#include <filesystem>
#include <string>

namespace vorn {

// "5" or "6": from SIM_INSTALL_PATH ("v5"/"V5" first, then "v6"/"V6"), else
// P3D_VERSION. Throws UserErrorException 77 when neither tells it.
std::string gf_getSimVersion();

// The simulator's settings folder below a base folder (AppData or
// ProgramData): <base>\Lockheed Martin\Prepar3D v<N>.
std::filesystem::path gf_simSettingsFolderBelow(const std::filesystem::path& base);

// Room reserved for the lines of one of the simulator's list files.
inline constexpr size_t kSimListFileLineReserve = 4048;

}  // namespace vorn
