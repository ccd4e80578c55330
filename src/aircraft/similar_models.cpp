#include "aircraft/similar_models.h"

namespace vorn {

// No similar types are known yet: the matching finds a livery only for the
// type itself.
void gf_buildSimilarModels() {}

}  // namespace vorn
