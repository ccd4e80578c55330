#include "aircraft/type_data.h"

namespace vorn {

// Until the database is read it knows no type: every type is Light, and no
// span is known.
SizeCategory gf_getTypeCategory(std::string_view) { return SizeCategory::Light; }
double gf_getWingspan(std::string_view) { return 0.0; }
double gf_largestHalfWingspan() { return 0.0; }

}  // namespace vorn
