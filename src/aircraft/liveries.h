#pragma once
// The simulator's liveries: the scan or the reading of LiveriesScanned.xml,
// the record of requested titles and the matching reports.

namespace vorn {

// Scans the liveries when SCAN_LIVERIES asks for it, else reads the scanned
// ones; throws UserErrorException for unusable livery folders.
void gf_scanLiveries();
// Empties the map of livery titles requested per aircraft id.
void gf_clearRequestedLiveryTitles();
// Room in the livery tables for a run.
void gf_reserveLiveryTables();
// Empties the livery tables and marks the scanned liveries as not processed.
void gf_clearLiveryTables();
// Writes the livery matching summary to Log.txt.
void gf_liveryMatchingSummary();
// Writes the aircraft without a livery match to Log.txt.
void gf_logUnmatchedAircraft();

}  // namespace vorn
