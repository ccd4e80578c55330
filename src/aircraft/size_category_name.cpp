#include "aircraft/size_category_name.h"

#include <array>
#include <stdexcept>

namespace vorn {

std::string_view gf_sizeCategoryName(int category) {
    static constexpr std::array<std::string_view, 6> kNames{"Light", "Buzjets", "Large", "Heavy", "HighPerf",
                                                             "Rotorcraft"};
    if (category < 0 || category >= static_cast<int>(kNames.size()))
        throw std::out_of_range("invalid unordered_map<K, T> key");
    return kNames[static_cast<size_t>(category)];
}

}  // namespace vorn
