#pragma once
// The folder of the flight-plan files of the AI aircraft: "orig_dest" in the
// data folder, created by every start-up and removed by every closing down.
#include <filesystem>

namespace vorn {

// The folder's path once created; empty before.
std::filesystem::path gf_flightPlanFolder();
// Creates the data folder and the flight-plan folder where missing; throws
// std::filesystem::filesystem_error on failure.
void gf_createFlightPlanFolder();
// Removes the folder with everything in it when it exists; a failure is
// logged ("gf_removeFlightPlanFolder: {}"), never thrown.
void gf_removeFlightPlanFolder();

}  // namespace vorn
