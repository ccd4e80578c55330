#pragma once
// Loading the park file of the current park airport into the stand service
// that live traffic and the static parking use, and unloading it again.
// Worker thread.
#include <optional>
#include <string>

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
std::string lf_readParkedFile(const std::optional<LatLon>& userStanding);

// The park file's share of the unload: what was learned is saved (when a
// stand was updated, LEARN_SOFT was suspended or a parking setting changed),
// the stands are dropped, the current park airport and the panel's park-file
// texts are emptied.
void lf_unloadParkFile();

}  // namespace vorn
