#pragma once
// The folder layout: the data folder under the user's AppData folder.
#include <filesystem>

namespace vorn {

// The per-user roaming AppData folder; empty when the shell cannot tell.
std::filesystem::path gf_getAppDataPath();
// AppData\Corvane_P3D, or Corvane_P3D in the current folder when AppData is unknown.
std::filesystem::path gf_dataFolder();

}  // namespace vorn
