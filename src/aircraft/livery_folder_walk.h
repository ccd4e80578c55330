#pragma once
// The walk of one livery folder: every aircraft.cfg and sim.cfg below it goes
// to a scan task of its own, on every core, and the tasks' liveries are merged
// into the scan's result.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "aircraft/livery_data.h"

namespace vorn {

// Which parser a configuration file goes to.
enum class CfgParser { Ordinary, Ivao };

// True when the walk does not descend into an entry with this path text (UTF-8):
// one holding "airport" (lower case), or one of 250 bytes or more.
bool lf_isClosedToWalk(std::string_view pathText);
// True for the file names the scan takes: <stem>.<ext> with the extension
// ".CFG" and the stem "AIRCRAFT" or "SIM", in any case.
bool lf_isCfgFileName(const std::filesystem::path& path);
// The parser for a taken file's path text: the IVAO one below "ivao_x-csl" or
// "IVAO_MTL" (case-sensitive), else the ordinary one.
CfgParser lf_cfgParserFor(std::string_view pathText);

// Walks the folder and its subfolders and calls startTask for every taken file,
// in walk order. A failure of one entry is logged and the walk goes on; a
// failure of the walk itself (opening the folder, stepping to the next entry)
// is logged and ends it. While the run is stopping no further task is started
// and the walk ends.
void lf_walkLiveryFolder(const std::filesystem::path& folder,
                         const std::function<void(CfgParser, const std::filesystem::path&)>& startTask);

// The liveries of one configuration file, from its parser; runs as a scan
// task and calls gf_workerFinished once on every way out.
std::vector<LiveryData> lf_runCfgTask(CfgParser parser, int32_t folderIndex, const std::filesystem::path& file);

// Walks one livery folder, parses each taken file in a task of its own and
// appends the tasks' liveries to scannedLiveries in start order. Every
// started task has been taken when it returns, also after a failed walk.
void lf_scanFolderForCfgFiles(int32_t folderIndex, const std::filesystem::path& folder);

}  // namespace vorn
