#include "core/path_element.h"

namespace vorn {

std::string gf_extractPathElement(std::string_view line) {
    constexpr std::string_view kOpen = "<Path>";
    constexpr std::string_view kClose = "</Path>";
    const size_t open = line.find(kOpen);
    if (open == std::string_view::npos) return {};
    const size_t start = open + kOpen.size();
    const size_t close = line.find(kClose, start);
    if (close == std::string_view::npos) return {};
    return std::string(line.substr(start, close - start));
}

}  // namespace vorn
