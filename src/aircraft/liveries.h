#pragma once
// The simulator's liveries: the scan or the reading of LiveriesScanned.xml.
// The tables themselves are in livery_tables.h, the matching's records in
// matching_bookkeeping.h.

namespace vorn {

// Serves a pending request to clear the livery tables, then scans the
// liveries when SCAN_LIVERIES asks for it, else reads the scanned ones and
// builds the tables (once per process); throws UserErrorException for an
// unusable LiveriesScanned.xml or livery folders.
void gf_scanLiveries();
// Room in the livery tables for a run (the first call only).
void gf_reserveLiveryTables();
// Empties the livery tables and marks the scanned liveries as not processed,
// so that the next start-up builds them again. Worker thread only.
void gf_clearLiveryTables();

}  // namespace vorn
