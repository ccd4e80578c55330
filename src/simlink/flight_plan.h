#pragma once
// The flight-plan files the AI aircraft are created with: "{object id}.pln",
// AceXML, in the folder "orig_dest" of the data folder. The folder is made at
// start-up and removed with every file in it when a worker run closes down.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vorn {

inline constexpr std::string_view kFlightPlanFolderName = "orig_dest";

// The folder's path once created; empty before.
std::filesystem::path gf_flightPlanFolder();
// Creates the data folder and the flight-plan folder in it where missing;
// throws std::filesystem::filesystem_error on failure.
void gf_createFlightPlanFolder();
void gf_createFlightPlanFolderIn(const std::filesystem::path& dataFolder);
// Removes the folder with everything in it when it exists; a failure is
// logged ("gf_removeFlightPlanFolder: {}"), never thrown.
void gf_removeFlightPlanFolder();
void gf_removeFlightPlanFolderIn(const std::filesystem::path& dataFolder);

// "{objectId}.pln".
std::filesystem::path gf_flightPlanFileName(uint32_t objectId);

// "IFR" for the categories Buzjets, Large and Heavy (1..3), else "VFR".
std::string_view gf_flightRules(uint32_t sizeCategory);
// An airport text that may go into a flight plan: empty, or 2 to 8 ASCII
// letters and digits. The texts come from the network.
bool gf_plausibleAirportCode(std::string_view code);
// The eight lines of a plan, each ending in CR LF; every text is escaped for XML.
std::string gf_flightPlanText(uint32_t sizeCategory, std::string_view origin, std::string_view destination);
// Writes (replaces) the plan file. False, and nothing written, when an airport
// text is not a plausible code (logged) or the file cannot be written.
bool gf_writeFlightPlan(const std::filesystem::path& path, uint32_t sizeCategory, std::string_view origin,
                        std::string_view destination);

}  // namespace vorn
