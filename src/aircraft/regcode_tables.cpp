#include "aircraft/regcode_tables.h"

namespace vorn {

// The registration codes are not read yet: the registration table stays
// empty and no livery is special, so the matching never matches by
// registration.
void lf_addInlineRegcodes() {}
void gf_processRegcodeFiles() {}

}  // namespace vorn
