#pragma once
// The airport park file: the stands of one airport with their stand options
// and a block of parameters, as three top-level XML elements (meta,
// parameters, parkpositions). One format serves the server's stock files,
// the generated files of the add-on airport scan, the learned files and
// handmade files. This header holds its reader's and writer's pieces and the
// state of the park airport's loaded file. Worker thread, except gf_writeApf,
// which the scan's tasks call too (each for a file of its own).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "airports/apf_data.h"
#include "airports/park_stands.h"

namespace vorn {

// gf_writeApf's modes.
inline constexpr int32_t kApfLearned = 0;    // stand changes, options and the parking settings
inline constexpr int32_t kApfGenerated = 1;  // all stand geometry, no options, no settings

// Checked limits of the values read.
inline constexpr double kMaxStandRadiusMetres = 200.0;
inline constexpr uint32_t kFirstWeekday = 1;
inline constexpr uint32_t kLastWeekday = 7;

// --- state of the park airport's loaded file (worker thread) -------------------------
// The learned file of the park airport is handmade: read by the writer and the save.
extern bool parkFileHandmade;
// Loading the park file switched LEARN_SOFT off for a well-learned airport.
extern bool learnSoftSuspended;
// The week of live traffic the file's options were collected in (0 = unknown).
extern int32_t rtTrafficWeek;
// What the reader took from the loaded file.
extern ParkFileInfo parkFileInfo;
extern QualityFactors parkQuality;
// The name the loaded file was read by (a local path or a server name): its
// learned file is where what was learned is saved.
extern std::string parkFileName;

// --- parameters ----------------------------------------------------------------------
// The value of the first parameter of that name; none when there is none; an
// entry without a value gives false, 0 or "".
std::optional<bool> lf_apfBoolParameter(const pugi::xml_document& document, std::string_view name);
std::optional<int32_t> lf_apfIntParameter(const pugi::xml_document& document, std::string_view name);
std::optional<std::string> lf_apfStringParameter(const pugi::xml_document& document, std::string_view name);

// The meta block has the entries "author", "date" and "version" (their
// values play no part); a park file without them is refused.
bool lf_hasParkFileMeta(const pugi::xml_document& document);

// --- stands ----------------------------------------------------------------------------
struct OptionIdentity {
    std::string callsign, coupledCallsign, airline, type;
};
// "cs" split at its first ":"; airline and type from the database's record of
// "reg" (its operator before its airline) when it has one, else "airl" and "type".
OptionIdentity lf_readOptionIdentity(const pugi::xml_node& opt);

// One "opt" element as a stand option of that id; none (one marked log line
// naming the file and the stand) for a day outside 1..7 or a half hour outside 0..47.
std::optional<StandOption> lf_readOption(const pugi::xml_node& opt, uint32_t id, uint32_t scheduled,
                                         std::string_view file, std::string_view stand);

// Why a stand may not have a radius in metres: empty when it may (finite,
// above 0 and at most 200 m, and still above 0 as the nautical miles the
// stand holds, so that it is written and read back as the same radius).
std::string gf_standRadiusFault(double radiusMetres);

// Appends the stand of a "parkpos" element to the stands; the options get
// scheduled. Skipped: a stand at latitude and longitude 0 (silently), and
// one whose position or heading is not finite or whose radius is not usable
// (one marked log line naming the file and the stand). True when appended.
bool lf_readParkpos(const pugi::xml_node& parkpos, const std::string& name, uint32_t scheduled,
                    std::vector<ParkStand>& stands, std::string_view file);

// The stands of a park file's first top-level "parkpositions" element. A
// repeated id throws UserErrorException 94 "Parking position {} appears more
// than once?", also when one of the two is skipped. A file of more than
// kMaxStandsPerAirport stands throws std::length_error naming the file.
void lf_readParkpositions(const pugi::xml_document& document, uint32_t scheduled, std::vector<ParkStand>& stands,
                          std::string_view file);

// Keys 1, 2, ... in vector order, then the neighbours: j is i's neighbour when
// their radii together exceed 1.1 times their distance (found through a
// grid, in about linear time for stands that do not overlap). More than
// kMaxStandsPerAirport stands throw std::length_error.
void gf_numberStandsAndLinkNeighbours(std::vector<ParkStand>& stands);

// --- writing -----------------------------------------------------------------------------
// Appends the "parameters" element; false when that fails.
bool lf_writeApfParameters(pugi::xml_node document, const ApfData& data, int32_t mode);
// Writes the record as a park file in one of the modes above, crash-safe;
// true when the file was saved. Options made for fake aircraft are never
// written. Throws nothing of its own.
bool gf_writeApf(const ApfData& data, const std::filesystem::path& path, int32_t mode);
// The bytes gf_writeApf writes; none (logged, marked) when they cannot be made.
std::optional<std::string> gf_apfBytes(const ApfData& data, int32_t mode);

// "  " when both ratings are negative; "{:2}" of the real one from 45 up;
// else "{:2}/{:2}".
std::string lf_qualityFactorText(const QualityFactors& quality);

}  // namespace vorn
