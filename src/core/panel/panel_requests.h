#pragma once
// What the main window's controls hand to the worker, and the few run values
// the controls read.
//
// The GUI thread never touches the data the worker owns (the live and static
// aircraft, the livery tables, the park-airport list). A control that acts on
// such data only raises a request here; the worker serves it on its next poll
// and clears it with an atomic exchange.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/geometry.h"
#include "core/run_control/run_state.h"  // scanNowAllowed, liveMaxChoice, manualRange

namespace vorn {

// --- requests raised by the controls ------------------------------------------------
// "Re-read": recheck the reserved stand, then enable "Re-read" and DESTINATION again.
extern std::atomic<bool> rereadRequest;
// "Flush static": remove every static parked aircraft, then INITIAL_LOAD_ONLY on.
extern std::atomic<bool> flushStaticRequest;
// BLOCK_CALLSIGN changed: remove the first active live aircraft with that callsign.
extern std::atomic<bool> blockCallsignRequest;
// A parking option changed: redo the static parking at the next 15-second step.
extern std::atomic<bool> staticRenewalPending;
// NAV_LIGHTS_WHILE_PARKED changed: queue the nav-lights event (the setting's
// current value) for every active static aircraft and every active parked live one.
extern std::atomic<bool> navLightsRequest;
// MAX_LIVE_SEL changed: remove the farthest active live aircraft above the limit.
extern std::atomic<bool> enforceMaxLiveRequest;
// SCAN_LIVERIES switched on before the link: empty the livery tables and mark
// the scanned liveries as not processed (served at the latest by the next start-up).
extern std::atomic<bool> clearLiveryTablesRequest;
// AUTO_RANGE switched on: compute the automatic range now (gf_updateAutoRange).
extern std::atomic<bool> autoRangeRequest;
// Forget the live aircraft that found no livery (gf_clearUnmatchedAircraft);
// served at the next half minute.
extern std::atomic<bool> clearUnmatchedRequest;

// A new destination: put this airport first in the park-airport list.
struct DestinationRequest {
    std::string code;
    LatLon position;
};
void gf_requestDestination(std::string code, LatLon position);
// The pending destination request, taken (none when there is none).
std::optional<DestinationRequest> gf_takeDestinationRequest();

// --- run values that the controls read ------------------------------------------------
// Seconds of the current main loop.
extern std::atomic<int32_t> secondCount;
// A park airport's park file is loaded.
extern std::atomic<bool> parkAirportLoaded;
// A parking setting changed while a park airport is loaded.
extern std::atomic<bool> parkParamsChanged;

// --- the airports list, as the destination box needs it ------------------------------
// Finds an airport by its ICAO code; must be callable from the GUI thread.
using AirportLookup = std::optional<LatLon> (*)(std::string_view icao);
// Installed by the airports side once its list is read; none = every code unknown.
void gf_setAirportLookup(AirportLookup lookup);
std::optional<LatLon> gf_lookupAirport(std::string_view icao);

}  // namespace vorn
