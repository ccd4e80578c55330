#include "simlink/sim_text.h"

namespace vorn {

std::string gf_cutToCharacters(std::string_view utf8, size_t maxCharacters) {
    size_t count = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        // Every byte that is not a continuation byte starts a character.
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
            if (count == maxCharacters) return std::string(utf8.substr(0, i));
            ++count;
        }
    }
    return std::string(utf8);
}

}  // namespace vorn
