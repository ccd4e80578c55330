#pragma once
// Loading the settings at every worker start, and converting the settings of
// an older program version to their successors.
#include <cstdint>

#include "core/parameters_file.h"
#include "core/version.h"

namespace vorn {

// A radius in nautical miles moved to one of the RANGE choices.
int32_t gf_snapRadiusNm(int32_t radius);
// A height in feet moved to one of the AIRP_HEIGHT choices.
int32_t gf_snapHeightFt(int32_t height);

// Stores the running version in PROGRAM_VERSION and, when it is newer than the
// stored one, converts the six older settings into their successors (only
// where the file held no successor value yet, so a user's choice stays),
// removes the older keys, deletes a left-over installer and switches the
// rescans of liveries and airports on.
void gf_migrateParameters(const VersionData& runningVersion, const ParameterReading& reading);

// Reads parameters.xml, migrates, and sets rangeNm and rangeMeters from RANGE.
void gf_loadParameters();

}  // namespace vorn
