#pragma once
// The machine's program-data folder, where the simulator keeps its lists of
// SimObjects and scenery folders.
#include <filesystem>
#include <optional>

namespace vorn {

// The known program-data folder (C:\ProgramData on a standard system); no
// value when the platform cannot tell (one per platform).
std::optional<std::filesystem::path> lf_queryProgramDataPath();

}  // namespace vorn
