#pragma once
// The copies of the add-on airport scan for off-line learning: the park
// files of the link folders whose stock files carry enough live traffic go
// into the folder "ZADO", which the panel counts.
#include <filesystem>
#include <string>
#include <vector>

#include "airports/offline_learning.h"

namespace vorn {

// The names without extension of the regular files of the folder whose
// extension, upper-cased, is ".XML"; empty when the folder is missing.
std::vector<std::string> lf_listXmlStems(const std::filesystem::path& folder);

// The entries of a folder; 0 when it is missing (never throws).
int lf_countFolderEntries(const std::filesystem::path& folder);

// Copies the suitable park files of my_ORBX (and then sets the panel's ORBX
// flag) or of my_thirdparty (and removes an empty "ZADO") into "ZADO",
// whole. A generated file that a link file stands beside is then removed
// from the link folder; a user's file never is. File-system errors are thrown.
// The checks of one scan go through check (see OfflineLearningCheck).
void lf_copyOrbxForLearning(const std::vector<std::string>& codes, OfflineLearningCheck& check);
void lf_copyThirdpartyForLearning(const std::vector<std::string>& codes, OfflineLearningCheck& check);

}  // namespace vorn
