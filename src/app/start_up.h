#pragma once
// The steps of a worker run's start-up. Each throws on failure; the worker
// turns what it catches into the sticky error and "SYSTEM ERROR".
#include <string>
#include <string_view>

#include "app/sim_detection.h"

namespace vorn {

// A format with two "{}", both filled with the program id.
std::string lf_formatWithProductName(std::string_view format);

// Throws UserErrorException 41 unless the current folder holds "docs".
void lf_checkProgramFolder();

// Settings, data folders, data-file check (not after a restart), controls,
// install folder, database (once per process), airports list, simulator and
// live-traffic application.
void lf_startUp(const SimInstallation& installation);
void lf_startUp();

// Creates the program's eleven data folders below the current folder where
// missing and deletes the left-over backups of the registration codes.
void lf_prepareDataFolders();

// Enables, disables and fills the option controls for the start of a run.
void lf_enableControls();

// The stock airports path (SIM_INSTALL_PATH\Scenery); only reported when missing.
void lf_checkStockAirportsPath();

// Switches SCAN_LIVERIES on when LiveriesScanned.xml is gone.
void lf_checkScannedLiveries();

// Counts the handmade park files (airports\my_ORBX, airports\my_thirdparty)
// into the status panel.
void lf_countHandmadeParkFiles();

}  // namespace vorn
