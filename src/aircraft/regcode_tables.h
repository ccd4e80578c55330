#pragma once
// The registration table (regcodeTitles) and the special liveries
// (specialTitles), filled from the liveries' own registrations and from the
// registration-code files once the airline table stands.

namespace vorn {

// Enters the registration every livery carries itself into regcodeTitles.
void lf_addInlineRegcodes();
// Merges the AIG regcode file and the user's regcode files into the tables.
void gf_processRegcodeFiles();

}  // namespace vorn
