#pragma once
// Loading the park file of the current park airport into the stand service
// that live traffic and the static parking use, and unloading it again.
// Worker thread.
#include <optional>
#include <string>
#include <string_view>

#include "airports/stand_service.h"
#include "core/geometry.h"

namespace vorn {

// Real quality factor and number of stands from which the airport's data is
// good enough to learn no more soft stand options.
inline constexpr int kGoodQualityFactor = 45;
inline constexpr size_t kGoodStandCount = 20;

// The stand service of the loaded park file.
AirportStandService& gf_parkAirportStands();

// Loads the stands of the current park airport; empty on success, else the
// error text. Every failure is an error text, a park file that throws
// included. userStanding is the user aircraft's position when its on-ground
// data is valid: its nearest stand becomes the reserved stand of the airport.
// A park file that fails (other than by its download) is refused from then
// on (gf_parkFileRefused).
std::string lf_readParkedFile(const std::optional<LatLon>& userStanding);

// Whether the airport's park file is one whose load failed and that has not
// changed since (a local file: same name, size and time of writing; a
// server's file: same name): it is not loaded again, so that a bad file
// gives its error once instead of at every check. A changed file is
// forgotten here and loaded again.
bool gf_parkFileRefused(std::string_view code);
// Forgets every refused park file (a new run tries each once more).
void gf_forgetRefusedParkFiles();

// The park file's share of the unload: what was learned is saved (when a
// stand was updated, LEARN_SOFT was suspended or a parking setting changed),
// the stands are dropped, the current park airport and the panel's park-file
// texts are emptied.
void lf_unloadParkFile();

}  // namespace vorn
