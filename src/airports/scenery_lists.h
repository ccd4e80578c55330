#pragma once
// Automatic mode of the add-on airport scan: the scenery folders that the
// simulator's own lists name. scenery.cfg lists the scenery library's areas
// (only active areas with a local folder count, and not the simulator's own
// stock folders); scenery_add-ons.xml lists the add-on scenery paths. Both
// are read line by line with plain substring tests, not with a full parser.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// Folder texts (UTF-8), in the order found; no duplicate check.
using SceneryFolderList = std::vector<std::string>;

// Appends the active local folders of the simulator's scenery.cfg, then
// reports how many. A missing file or an unknown program-data folder is
// logged.
void lf_readSceneryCfg(SceneryFolderList& folders);
// Appends the paths of the simulator's scenery_add-ons.xml.
void lf_readSceneryAddOnsXml(SceneryFolderList& folders);

// <ProgramData>\Lockheed Martin\Prepar3D v<N>\scenery.cfg and
// scenery_add-ons.xml; no value when the program-data folder is unknown.
std::optional<std::filesystem::path> lf_sceneryCfgPath();
std::optional<std::filesystem::path> lf_sceneryAddOnsXmlPath();

// The steps behind them, for a given file and installation folder.
void lf_readSceneryCfgFile(const std::filesystem::path& sceneryCfg, const std::string& simInstallPath,
                           SceneryFolderList& folders);
void lf_readSceneryAddOnsXmlFile(const std::filesystem::path& sceneryAddOnsXml, SceneryFolderList& folders);
// The folder of one area (its kept lines): appended when the area is active.
void lf_readSceneryCfgArea(const std::vector<std::string>& lines, const std::string& simInstallPath,
                           SceneryFolderList& folders);
// True when the text names one of the simulator's stock scenery folders.
bool lf_isStockSceneryFolder(std::string_view text);
// True when the line starts a scenery.cfg area: trimmed, it begins with "["
// and holds "area." in any case.
bool lf_isSceneryAreaLine(std::string_view line);

}  // namespace vorn
