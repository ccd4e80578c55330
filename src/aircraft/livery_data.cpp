#include "aircraft/livery_data.h"

#include <algorithm>
#include <tuple>

namespace vorn {

bool lf_sameLivery(const LiveryData& a, const LiveryData& b) {
    return a.title == b.title && a.airl == b.airl && a.type == b.type && a.atcid == b.atcid && a.cargo == b.cargo;
}

// std::string compares through char_traits<char>, which orders bytes as unsigned char.
bool gf_liveryBefore(const LiveryData& a, const LiveryData& b) {
    return std::tie(a.airl, a.type, a.title) < std::tie(b.airl, b.type, b.title);
}

void gf_sortLiveries(std::vector<LiveryData>& liveries) {
    std::stable_sort(liveries.begin(), liveries.end(), gf_liveryBefore);
}

}  // namespace vorn
