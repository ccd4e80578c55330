#pragma once
// Text tests of the add-on airport scan's publisher detection.
#include <cstdint>
#include <string_view>

namespace vorn {

// True when the part is empty or occurs in the text, ignoring letter case
// (ASCII letters; each character compared in lower case).
bool gf_containsNoCase(std::string_view text, std::string_view part);

// A test on an entry of a publisher's airport list: true when the entry
// begins with the identifier. The decimal number from the entry's fifth
// character on (a four-character identifier followed directly by the archived
// stand count) then goes into count; when there is none, the line
// "{publisher} {identifier} {entry} invalid number" is logged as a warning,
// count keeps its value and the result is still true.
bool lf_matchIdentWithCount(std::string_view publisher, std::string_view identifier, int32_t& count,
                            std::string_view entry);

}  // namespace vorn
