#pragma once
// Where Prepar3D is installed, as its registry entries tell. Neither query
// ever throws: a missing key or value answers "not installed" or an empty path.
#include <filesystem>
#include <string>

namespace vorn {

// The installation key of a simulator version under HKEY_LOCAL_MACHINE,
// "SOFTWARE\Lockheed Martin\Prepar3D v5" or "... v6"; empty for any other version.
std::wstring gf_simRegistryKey(int version);

// Whether the installation key of version 5 or 6 opens for reading.
bool gf_isSimInstalled(int version) noexcept;
// The installation folder (the "SetupPath" value of the key); empty when it
// cannot be read.
std::filesystem::path gf_readSimSetupPath(int version) noexcept;

// Whether Prepar3D v5 and v6 are installed, read once before the program runs.
extern const bool simV5Installed;
extern const bool simV6Installed;

}  // namespace vorn
