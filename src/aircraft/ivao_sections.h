#pragma once
// The liveries scan's task for an aircraft.cfg of the IVAO model set (below a
// folder IVAO_MTL): the type comes from the folder's name, the airline from
// the first letters of each livery's title.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "aircraft/livery_data.h"

namespace vorn {

// The task body: the liveries of the file. Gives the slot of the running scan
// tasks back on every way out; a failure passes on to the caller.
std::vector<LiveryData> lf_searchIvaoLiveriesinFile(int32_t folderIndex, const std::filesystem::path& path);

// The model folder's name of a path text "...\IVAO_MTL\IVAO_<name>\aircraft.cfg"
// (case ignored; the name of word characters, in the path's case); empty for
// any other path. Answers as a full match of ".+\\IVAO_MTL\\IVAO_(\w+)\\aircraft.cfg$".
std::string_view lf_matchIvaoPath(std::string_view pathText);
// The airline of a title that begins with the model code (case ignored),
// optional blanks and three word characters (in the title's case); empty
// otherwise. Answers as a full match of the model followed by "\s*(\w\w\w).*$".
std::string_view lf_matchIvaoTitle(std::string_view title, std::string_view model);

// The type code of the path: its model folder's name, corrected by the model
// set's own rules and then the database's fixes (reported); empty (and
// reported when the name is unknown) otherwise.
std::string lf_fixIvaoModel(const std::filesystem::path& path);

// The liveries of all sections, in order.
std::vector<LiveryData> lf_splitIvaoFltSimSections(int32_t folderIndex, const std::vector<std::string>& lines,
                                                   const std::string& model, const std::filesystem::path& path,
                                                   const std::filesystem::path& folder);

// The livery of one section (header line first), or none.
std::optional<LiveryData> lf_procesIvaoFltSimSections(int32_t folderIndex, std::vector<std::string>& section,
                                                      const std::string& model, const std::filesystem::path& path,
                                                      const std::filesystem::path& folder);

}  // namespace vorn
