#pragma once
// What Enter in one of the five edit boxes does: the typed value is checked,
// stored, shown again and applied. A rejected entry never stays visible: the
// box shows the stored value again.
#include <string>
#include <string_view>

#include "core/geometry.h"
#include "core/settings.h"

namespace vorn {

// Enter in the install-path box: an existing path becomes SIM_INSTALL_PATH and
// restarts the run (NEW SETTINGS, 3 seconds); a missing one is only reported.
void lf_processInstallPath(std::string_view path);
// Enter in the callsign box: blocks the typed callsign (upper case, 4 to 8 bytes).
void lf_processBlockCallsign();
// The "Unblock" button and an emptied callsign box.
void lf_unblockCallsign();
// Enter in the destination box: a known four-letter airport becomes the destination.
void lf_processDestination();
// Stores the destination, shows it and asks the worker to put the airport first.
void lf_setDestination(std::string_view code, LatLon position);
// Enter in a whole-number box (parking_percentage): 1 when a value was taken.
int lf_processTbInt(EditOption& option);
// Enter in the hours box (MAX_FIT_FL): true when a new value was taken.
bool lf_processTbFloat(EditOption& option);

// Enter in the three text boxes and the two number boxes, after the status
// line is cleared; the subclass procedures call these.
void gf_enterInTextBox(StringOption& option);
void gf_enterInPercentBox();
void gf_enterInMaxFitBox();

}  // namespace vorn
