#include "app/auto_range.h"

namespace vorn {

// Until the automatic radius is computed, RANGE keeps the user's choice.
void gf_updateAutoRange() {}

}  // namespace vorn
