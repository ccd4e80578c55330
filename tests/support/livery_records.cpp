/*
 * Fills the livery tables from records: it clears them, sorts the records, lends them to the
 * builders through scannedLiveries, then empties it.
 */
#include "support/livery_records.h"

#include "aircraft/liveries.h"
#include "aircraft/livery_tables.h"
#include "aircraft/scanned_liveries.h"

namespace vorn::test {

void buildLiveryTables(std::vector<LiveryData> liveries) {
    gf_clearLiveryTables();
    gf_sortLiveries(liveries);
    scannedLiveries = std::move(liveries);
    lf_buildAirlineTable();
    lf_buildAirlineModelTables();
    lf_buildModelTables();
    scannedLiveries.clear();
}

}  // namespace vorn::test
