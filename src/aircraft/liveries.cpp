#include "aircraft/liveries.h"

#include "aircraft/livery_tables.h"
#include "app/window/window_requests.h"
#include "core/settings.h"

namespace vorn {

void gf_scanLiveries() {
    // SCAN_LIVERIES switched on before the link stopped the last run before
    // its main loop could empty the tables: empty them here, on the worker,
    // so that this start-up builds them from the new scan.
    if (clearLiveryTablesRequest.exchange(false)) gf_clearLiveryTables();
    // The scan of the livery folders does not exist yet: with the switch on
    // the run goes on with the tables as they are.
    if (SCAN_LIVERIES.value.load()) return;
    gf_processScannedLiveries();
}

}  // namespace vorn
