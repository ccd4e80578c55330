#pragma once
// The simulator's liveries: the scan or the reading of LiveriesScanned.xml,
// the record of requested titles and the matching reports. The tables
// themselves are in livery_tables.h.

namespace vorn {

// Serves a pending request to clear the livery tables, then scans the
// liveries when SCAN_LIVERIES asks for it, else reads the scanned ones and
// builds the tables (once per process); throws UserErrorException for an
// unusable LiveriesScanned.xml or livery folders.
void gf_scanLiveries();
// Empties the map of livery titles requested per aircraft id.
void gf_clearRequestedLiveryTitles();
// Room in the livery tables for a run (the first call only).
void gf_reserveLiveryTables();
// Empties the livery tables and marks the scanned liveries as not processed,
// so that the next start-up builds them again. Worker thread only.
void gf_clearLiveryTables();
// Writes the livery matching summary to Log.txt.
void gf_liveryMatchingSummary();
// Writes the aircraft without a livery match to Log.txt.
void gf_logUnmatchedAircraft();

}  // namespace vorn
