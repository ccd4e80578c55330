#pragma once
// The similar-type tables: for each type, the alike types (members of its
// group in the database) that have installed liveries, for any airline
// (installedSimilarTypes) and per airline (airlineSimilarTypes). Built once the
// livery tables stand; worker thread only.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "aircraft/livery_tables.h"

namespace vorn {

using TypeList = std::vector<std::string>;
using TypeListMap = TextMap<TypeList>;

// A lookup key of the livery tables: an airline with a model (type) code.
struct AirlineModelKey {
    std::string_view airline;
    std::string_view model;
};

// type -> the other members of its group that have installed liveries, in
// group order.
extern TypeListMap installedSimilarTypes;
// airline -> (type the airline has no livery of -> the alike types it has
// liveries of).
extern TextMap<TypeListMap> airlineSimilarTypes;

// The alike types of key.model of which key.airline has liveries, shuffled in
// place when RANDOM is on; the empty default list when there are none.
TypeList& gf_getSimilarTypes(const AirlineModelKey& key);
// The one code the getter gives, as a list; the empty default list when the
// getter gives an empty code.
const TypeList& gf_singleOrDefaultList(const std::function<std::string()>& getter);
// Fills both tables from the database's similar groups and the livery tables
// and logs "{} similar model definitions".
void gf_buildSimilarModels();
// The same from the given groups.
void gf_buildSimilarModelsFrom(const std::vector<std::vector<std::string>>& groups);

}  // namespace vorn
