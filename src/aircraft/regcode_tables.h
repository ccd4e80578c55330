#pragma once
// The registration table (regcodeTitles) and the special liveries
// (specialTitles), filled while the livery tables are built, after the
// airline table stands: first the registrations the liveries carry
// themselves, then the AIG regcode file, then the user's regcode files; a
// later source wins a registration from an earlier one. Worker thread only.
//
// Reports: output\errors\InlineRegcodes.txt (registrations that two installed
// liveries claim) and output\info\OfflineRegcodes.txt (what the regcode files
// added, replaced and marked special).
#include <string>
#include <vector>

#include "aircraft/regcode_files.h"

namespace vorn {

// The lines of OfflineRegcodes.txt, in the order made; emptied by every
// gf_processRegcodeFiles.
extern std::vector<std::string> offlineRegcodeLines;

// Enters the registration every scanned livery carries itself; of the
// liveries that claim one registration the first in the livery order keeps it.
void lf_addInlineRegcodes();
// The AIG regcode file, then the user's folder, then OfflineRegcodes.txt.
// Without input\AIG-regcodes.enc (or when it cannot be decrypted) nothing of
// either source is merged and OfflineRegcodes.txt is left alone.
void gf_processRegcodeFiles();
void lf_processAigRegcodeFile();
void lf_processRegcodeFolder();
// Merges one source's entries into regcodeTitles and specialTitles; entries
// of liveries that are not installed are skipped.
void lf_mergeRegcodes(const std::vector<RegcodeEntry>& entries);

}  // namespace vorn
