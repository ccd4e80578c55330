#pragma once
// Automatic mode of the liveries scan: the livery folders that the simulator's
// own add-on lists name. add-ons.cfg lists the user's add-on packages, each
// package's add-on.xml names its SimObjects folders, and simobjects.cfg lists
// further SimObjects folders. The files are read line by line with the plain,
// case-sensitive substring tests below, not with a full parser.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/program_data_path.h"

namespace vorn {

// Folder texts (UTF-8), in the order found; repeats and missing folders stay.
using LiveryFolderList = std::vector<std::string>;

// Appends the SimObjects folders of the add-on packages of add-ons.cfg in the
// user's AppData folder. Catches its own failures and logs them (marked).
void lf_readP3DAddOnsAircraft(LiveryFolderList& folders);
// Appends the folders of simobjects.cfg in the program-data folder, except the
// simulator's stock categories. A missing file is silent; a failed status
// query or an unknown simulator version is thrown.
void lf_readSimobjectsCfg(LiveryFolderList& folders);

// The files these read.
std::filesystem::path lf_addOnsCfgPath();      // <AppData>\Lockheed Martin\Prepar3D v<N>\add-ons.cfg
std::filesystem::path lf_simobjectsCfgPath();  // <ProgramData>\Lockheed Martin\Prepar3D v<N>\simobjects.cfg

// The steps behind them, for a given file.
void lf_readAddOnsCfgFile(const std::filesystem::path& addOnsCfg, LiveryFolderList& folders);
void lf_readSimobjectsCfgFile(const std::filesystem::path& simobjectsCfg, LiveryFolderList& folders);
// The package paths of the lines of one add-ons.cfg package ("path found:" logged).
void lf_readAddOnPaths(const std::vector<std::string>& lines, std::vector<std::string>& packagePaths);
// The SimObjects folders of one add-on.xml.
void lf_readAddOnXml(const std::filesystem::path& addOnXml, LiveryFolderList& folders);
// The folders of the lines of one simobjects.cfg entry.
void lf_readSimObjectsFolders(const std::vector<std::string>& lines, LiveryFolderList& folders);

}  // namespace vorn
