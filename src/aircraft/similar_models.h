#pragma once
// The similar-type tables: for each type, the types with liveries that can
// stand in for it.

namespace vorn {

// Builds the tables from the finished model and airline livery tables.
void gf_buildSimilarModels();

}  // namespace vorn
