#include "aircraft/liveries.h"

namespace vorn {

// Until the liveries scan exists there are no liveries: nothing is matched,
// requested or reported.
void gf_scanLiveries() {}
void gf_clearRequestedLiveryTitles() {}
void gf_reserveLiveryTables() {}
void gf_clearLiveryTables() {}
void gf_liveryMatchingSummary() {}
void gf_logUnmatchedAircraft() {}

}  // namespace vorn
