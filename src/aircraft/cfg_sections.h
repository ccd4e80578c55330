#pragma once
// The [fltsim.N] sections of an aircraft.cfg file: the check of their numbers
// and the cutting of a file's lines into sections.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "aircraft/livery_data.h"

namespace vorn {

// The highest section number a file may use.
inline constexpr uint32_t kMaxFltsimNumber = 10000;

// The section-number check of a whole file: false (and the file gives no
// liveries) for a number that does not fit 32 bits (logged) or lies outside
// 0..10000 (on the InvalidAircraftCfgFiles.txt list); a file without any
// section goes to the AircraftCfgWithNoFltsimSection.txt list and passes.
bool lf_readFltSimSections(const std::vector<std::string>& lines, const std::filesystem::path& path);

// Cuts the lines into sections, each from its header line up to the line that
// ends it: the next header, or a line holding a '[' in its first 6 positions
// (anywhere, when anyBracketEnds). Each section is handed on, in file order;
// lines outside sections are dropped.
void lf_cutFltSimSections(const std::vector<std::string>& lines, bool anyBracketEnds,
                          const std::function<void(std::vector<std::string>& section)>& handOn);

// The livery records of all sections of an ordinary aircraft.cfg, in order.
std::vector<LiveryData> lf_splitFltSimSections(int32_t folderIndex, const std::vector<std::string>& lines,
                                               const std::string& type, const std::filesystem::path& path,
                                               const std::filesystem::path& folder);

}  // namespace vorn
