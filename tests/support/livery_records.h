#pragma once
// Livery tables built in memory from a list of livery records, through the
// program's own builders (no LiveriesScanned.xml).
#include <vector>

#include "aircraft/livery_data.h"

namespace vorn::test {

// Empties the livery tables and builds the airline, airline-model and model
// tables from the records. Registrations, special liveries, the category
// model lists and the similar-type tables are left to the caller.
void buildLiveryTables(std::vector<LiveryData> liveries);

}  // namespace vorn::test
