#pragma once
// The <Path> element of a line of the simulator's add-on lists.
#include <string>
#include <string_view>

namespace vorn {

// The text between the first "<Path>" and the first "</Path>" after it; the
// empty text when either is missing.
std::string gf_extractPathElement(std::string_view line);

}  // namespace vorn
