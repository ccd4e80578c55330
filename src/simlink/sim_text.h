#pragma once
// Texts from the simulator (titles, ATC ids, models, its name) come in the
// ANSI code page; inside the program they are UTF-8.
#include <cstddef>
#include <string>
#include <string_view>

namespace vorn {

// The ANSI text as UTF-8 (Windows: the system's ANSI code page; elsewhere
// Latin-1). Never throws: a byte without a mapping becomes U+FFFD.
std::string gf_simTextToUtf8(std::string_view ansi);

// The first maxCharacters characters of a UTF-8 text, never splitting one.
std::string gf_cutToCharacters(std::string_view utf8, size_t maxCharacters);

}  // namespace vorn
