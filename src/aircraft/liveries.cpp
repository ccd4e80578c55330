#include "aircraft/liveries.h"

namespace vorn {

// Until the livery matching exists nothing is requested or reported.
void gf_clearRequestedLiveryTitles() {}
void gf_liveryMatchingSummary() {}
void gf_logUnmatchedAircraft() {}

}  // namespace vorn
